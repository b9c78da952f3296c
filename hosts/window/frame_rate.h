// The frame-rate counter a window shows with -fps, as screen-saver hacks show theirs: the
// pictures shown a second, taken once a second and drawn with the machine's font in the window's
// bottom-left corner. It is drawn over the scaled picture in the window only, never into the
// machine's screen, so snapshots and recordings never hold it.
#pragma once

#include <string>

#include "hosts/window/scaled_picture.h"
#include "platform/host.h"

class FrameRateCounter {
public:
    // One more picture was shown.
    void count_frame() { ++frames; }
    // Takes the rate anew when a second has passed since it was last taken (the first call
    // starts the count); true when the text changed.
    bool take_rate(Steady::time_point now);
    // Draws the counter, white on a black box, at the bottom left of target, its glyphs scaled
    // as the picture is; returns the rectangle drawn, empty before the first rate.
    PixelRect draw(const PixelTarget& target);

private:
    bool started = false;
    Steady::time_point counted_since{};
    int frames = 0;
    std::string text;
    // The widest text drawn so far, in characters: the box never shrinks, so a shorter number
    // leaves nothing of a longer one.
    int box_characters = 0;
};
