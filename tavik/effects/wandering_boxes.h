// The wandering wrap-around boxes: the entry, and the box pair reachable for tests.
#pragma once

// The effect as the player runs it; returns when it has ended, and on Esc does not.
void run_wandering_boxes();

// Wraps the point (x, y) onto the screen in place, then draws the outline from it to
// (x + dx, y + dy) and again from the wrapped far corner back by (dx, dy).
void draw_box_pair(float& x, float& y, float dx, float dy, int colour);
