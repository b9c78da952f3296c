// The display modes, apart from the calls that switch them, so that the machine can name its
// mode without the screen services.
#pragma once

enum class ScreenMode {
    text_80x25,        // colour text mode: a grid of character and attribute
    graphics_320x200,  // 256 colours, text grid 40x25 with 8x8 glyphs
    graphics_640x480,  // 16 colours, text grid 80x30 with 8x16 glyphs
};
