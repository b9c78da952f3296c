// Screen-saver mode's own line to the X server: the window to draw in (the root window's id
// when asked for) and the keys and mouse buttons pressed in it. SDL neither names the root
// window nor listens for input on a window it did not create, so this is done here, kept apart
// from the window host because Xlib's names collide with everyone's.
#pragma once

#include <cstdint>

// Opens the connection and listens for keys and buttons in the window; returns its id, 0 when
// the display or the window is not there.
uint64_t open_saver_window(bool root, uint64_t window_id);
// Whether a key or a mouse button was pressed in the window since the last call.
bool saver_input_came();
void close_saver_window();
