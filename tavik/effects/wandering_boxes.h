// The box pair of the wandering wrap-around boxes, reachable for tests.
#pragma once

// Wraps the point (x, y) onto the screen in place, then draws the outline from it to
// (x + dx, y + dy) and again from the wrapped far corner back by (dx, dy).
void draw_box_pair(float& x, float& y, float dx, float dy, int colour);
