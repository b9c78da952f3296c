// Effects 0 to 4, each a whole run with free running on (no waits), beside its reference loop
// (effect_references.h) doing the same work straight on an array of pixels: what the drawing
// calls, the key checks and the palette fill cost over the bare work. Resetting the machine is
// left out of the timing.
#include <benchmark/benchmark.h>

#include "effect_bench.h"
#include "effect_references.h"
#include "tavik/effects/effects.h"

namespace {

using effect_bench::Screen;
using effect_bench::time_reference;
using effect_bench::time_whole_runs;
namespace reference = effect_reference;

// ---- Column fill: until every column is full.

void BM_ColumnFillRun(benchmark::State& state) { time_whole_runs(state, 1, 0, run_column_fill); }
BENCHMARK(BM_ColumnFillRun)->Unit(benchmark::kMicrosecond);

void BM_ColumnFillArray(benchmark::State& state) { time_reference(state, reference::column_fill); }
BENCHMARK(BM_ColumnFillArray)->Unit(benchmark::kMicrosecond);

// ---- Voxel cube: edge 12, a block of 23^3 cells that overflows the screen at top and bottom.

void BM_VoxelCubeRun(benchmark::State& state) {
    time_whole_runs(state, 2, reference::cube_edge, run_voxel_cube);
}
BENCHMARK(BM_VoxelCubeRun)->Unit(benchmark::kMicrosecond);

void BM_VoxelCubeArray(benchmark::State& state) { time_reference(state, reference::voxel_cube); }
BENCHMARK(BM_VoxelCubeArray)->Unit(benchmark::kMicrosecond);

// ---- Expanding rings: all 190 rings on a black screen.

void BM_ExpandingRingsRun(benchmark::State& state) {
    time_whole_runs(state, 3, 0, run_expanding_rings);
}
BENCHMARK(BM_ExpandingRingsRun)->Unit(benchmark::kMicrosecond);

void BM_ExpandingRingsArray(benchmark::State& state) {
    time_reference(state, reference::expanding_rings);
}
BENCHMARK(BM_ExpandingRingsArray)->Unit(benchmark::kMicrosecond);

// ---- Formula patterns: the whole screen once, with the formula the starting state picks.

void BM_FormulaPatternsRun(benchmark::State& state) {
    time_whole_runs(state, 4, 0, run_formula_patterns);
}
BENCHMARK(BM_FormulaPatternsRun)->Unit(benchmark::kMicrosecond);

void BM_FormulaPatternsArray(benchmark::State& state) {
    time_reference(state, reference::formula_patterns);
}
BENCHMARK(BM_FormulaPatternsArray)->Unit(benchmark::kMicrosecond);

}  // namespace
