// Runs the real player with a tavik.cfg that picks one effect only, and decodes the screen it
// leaves: the end-to-end check of an effect as run_effect dispatches it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/png_reader.h"
#include "support/run_binary.h"
#include "tavik/effects/effects.h"

struct SoleEffect {
    int index = 0;  // the only effect with a weight
    int clear_before = 0;
    int clear_after = 0;
    int iter_min = -1;
    int iter_highest = -1;
    int iter_scale = 1;
    int pause_ticks = 0;
    int free_running = 0;
};

// The snapshot after run_ticks clock ticks of the virtual clock; fails the test when the run
// does not end normally or leaves no 320x200 picture.
inline PngImage run_sole_effect(const SoleEffect& effect, int run_ticks) {
    TempDir folder;
    {
        std::ofstream cfg(folder / "tavik.cfg", std::ios::binary);
        cfg << std::size(effect_list) << ',' << effect.pause_ticks << ',' << effect.free_running
            << "\r\n";
        for (int index = 0; index < std::ssize(effect_list); ++index) {
            if (index != effect.index) {
                cfg << "0,0,0,-1,-1,1,-1\r\n";
                continue;
            }
            cfg << "1," << effect.clear_before << ',' << effect.clear_after << ','
                << effect.iter_min << ',' << effect.iter_highest << ',' << effect.iter_scale
                << ",100\r\n";
        }
    }
    RunResult run =
        run_binary(TAVIK_BINARY,
                   {"--display=none", "--clock=virtual", "--run-ticks=" + std::to_string(run_ticks),
                    "--snapshot=shot.png", PROJECT_DATA_DIR "/english.txt"},
                   folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    PngImage image;
    EXPECT_TRUE(read_png(folder / "shot.png", image));
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    if (image.width != 320 || image.height != 200 || image.channels != 1) {
        image = PngImage{};  // a blank picture, so the caller's checks fail without crashing
        image.width = 320;
        image.height = 200;
        image.pixels.assign(320u * 200u, 0);
    }
    return image;
}
