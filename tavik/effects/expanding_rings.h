// The expanding averaged rings: the entry, and its steps reachable by tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The effect as the player runs it; returns when it has ended, and on Esc does not.
void run_expanding_rings();

struct NeighbourOffset {
    int16_t dx = 0;
    int16_t dy = 0;
};

// Above, below, left, right.
std::vector<NeighbourOffset> make_neighbour_table();
// Colours (x, y) with the average of its coloured neighbours plus a random rise of 1 to 3.
void draw_ring_point(float x, float y, std::span<const NeighbourOffset> neighbours);
// One ring of radius r around the screen centre, starting straight below it.
void sweep_ring(float r, std::span<const NeighbourOffset> neighbours);
