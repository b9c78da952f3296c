// Screen-saver mode's own line to the X server: the window to draw in (the root window's id
// when asked for) and the keys, mouse buttons and pointer motion in it. SDL neither names the root
// window nor listens for input on a window it did not create, so this is done here, kept apart
// from the window host because Xlib's names collide with everyone's.
#pragma once

#include <cstdint>
#include <functional>

// Opens the connection and listens for keys, buttons and motion in the window; returns its id, 0
// when the display or the window is not there.
uint64_t open_saver_window(bool root, uint64_t window_id);
// Whether a key or a mouse button was pressed, or the pointer moved, in the window since the last
// call.
bool saver_input_came();
// From now on an X error (the daemon has destroyed its window) is noted for saver_window_lost
// instead of ending the process through Xlib's exit, or hanging in SDL's own error handler,
// which talks to the server from inside the error. Called once SDL has set up its display.
void watch_for_lost_window();
bool saver_window_lost();
// From now on a lost connection to the X server (the server ended or crashed), on SDL's
// connection or this one, calls end, which must not return, instead of Xlib's exit.
void call_when_display_lost(std::function<void()> end);
// Gives the root window the server's own pointer back, when the saver drew there, and closes
// the connection.
void close_saver_window();
// From now on an X request that fails (on a window already gone while the program ends) is
// passed over instead of ending the process with status 1 through Xlib's default handler.
void pass_over_x_errors();
