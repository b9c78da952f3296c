// The size a new window opens at: the 4:3 picture at a whole scale, within the screen.
#pragma once

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The scale a window opens at when none was asked for: the largest whole one at which the
// window leaves room on the usable part of the screen for a title bar, borders and a margin;
// 1 on a screen that has no room for more, or of unknown size (0 or less).
int comfortable_scale(int screen_width, int screen_height);

// The window for a scale on a screen whose usable part is screen_width x screen_height: the
// picture at that scale when it fits, else at the largest whole scale that fits, else the
// largest 4:3 size the screen holds. A screen of unknown size (0 or less) takes the scale as it
// is.
WindowSize fitted_window_size(int scale, int screen_width, int screen_height);
