// The patterned voxel cube: the entry, its cell array and the steps that fill it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The effect as the player runs it; returns when it has ended, and on Esc does not.
void run_voxel_cube();

// A(i, j, k), each index 0..edge - 1: i the screen column, j the screen row, k the depth.
struct CellArray {
    int16_t edge = 0;
    std::vector<float> cells;  // 0 empty, 1 filled

    float& at(int i, int j, int k) { return cells[index(i, j, k)]; }
    float at(int i, int j, int k) const { return cells[index(i, j, k)]; }
    std::size_t index(int i, int j, int k) const {
        return (static_cast<std::size_t>(i) * edge + j) * edge + k;
    }
};

// All cells 0. An edge outside 1..25 (an array beyond 64 KiB) is the error stop.
CellArray make_cell_array(int16_t edge);
// Random axis-parallel strokes in the plane k = 0.
void scatter_strokes(CellArray& cells);
// Copies the plane k = 0 onto the planes j = 0 and i = 0.
void copy_walls(CellArray& cells);
// Whether cell (a, b, h) of the large cube, folded back into the array, is filled.
bool large_cell_filled(const CellArray& cells, int a, int b, int h);
