// The steps of the expanding averaged rings, reachable by tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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
