// The terminal host in foot, a Wayland terminal that shows sixel, under a headless sway: foot
// says it has sixel, and vortelan's final picture is on the output pixel for pixel in the
// snapshot's colours as sixel carries them, each of the program's pixels a square of the whole
// multiple the host chose.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "support/png_reader.h"
#include "support/run_binary.h"
#include "support/sway.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Where a picture shows on an output, and how many output pixels a side each of its pixels is.
struct Placement {
    int left = 0, top = 0, scale = 0;
};

using Colour = std::array<uint8_t, 3>;
constexpr Colour black{0, 0, 0};

// A colour as a sixel colour register carries it: each channel in whole percent (the nearest,
// as the host sends it) and back to the nearest of 256 levels, as the terminal reads it. VGA's
// grey 85 is 33% and shows as 84; 0 and 255 stay.
Colour as_sixel_carries(Colour colour) {
    for (uint8_t& channel : colour) {
        double percent = std::nearbyint(channel * 100 / 255.0);
        channel = static_cast<uint8_t>(std::nearbyint(percent * 255 / 100));
    }
    return colour;
}

// The snapshot's colour at (x, y) as foot can show it.
Colour carried_at(const PngImage& snapshot, int x, int y) {
    return as_sixel_carries(snapshot.rgb_at(x, y));
}

// How far the colour at (x, y) runs on to the right.
int run_at(const PngImage& image, int x, int y) {
    Colour c = image.rgb_at(x, y);
    int run = 0;
    while (x + run < image.width && image.rgb_at(x + run, y) == c) ++run;
    return run;
}

// Whether the output shows the snapshot at placement, every pixel; stops at the first that
// differs unless all are to be counted, in which case differing gets their number.
bool shows_snapshot(const PngImage& snapshot, const PngImage& output, const Placement& at,
                    int64_t* differing = nullptr) {
    int64_t count = 0;
    for (int y = 0; y < snapshot.height * at.scale; ++y) {
        for (int x = 0; x < snapshot.width * at.scale; ++x) {
            int ox = at.left + x, oy = at.top + y;
            bool inside = ox >= 0 && oy >= 0 && ox < output.width && oy < output.height;
            if (inside && output.rgb_at(ox, oy) == carried_at(snapshot, x / at.scale, y / at.scale))
                continue;
            if (!differing) return false;
            ++count;
        }
    }
    if (differing) *differing = count;
    return count == 0;
}

// Where the output shows the snapshot exactly at a whole multiple, looked for from the
// snapshot's first pixel that is not black: each run of its colour in the output that is a
// whole multiple of its run in the snapshot is a place it may start. The first such place is
// kept in nearest, where nothing matches, to tell how far it is from the snapshot.
std::optional<Placement> find_picture(const PngImage& snapshot, const PngImage& output,
                                      std::optional<Placement>& nearest) {
    nearest.reset();
    int anchor_x = -1, anchor_y = -1;
    for (int y = 0; y < snapshot.height && anchor_x < 0; ++y)
        for (int x = 0; x < snapshot.width && anchor_x < 0; ++x)
            if (snapshot.rgb_at(x, y) != black) anchor_x = x, anchor_y = y;
    if (anchor_x < 0) return std::nullopt;
    Colour colour = carried_at(snapshot, anchor_x, anchor_y);
    int snapshot_run = run_at(snapshot, anchor_x, anchor_y);
    for (int y = 0; y < output.height; ++y) {
        for (int x = 0; x < output.width; ++x) {
            if (output.rgb_at(x, y) != colour) continue;
            if (x > 0 && output.rgb_at(x - 1, y) == colour) continue;
            int run = run_at(output, x, y);
            if (run % snapshot_run != 0) continue;
            int scale = run / snapshot_run;
            Placement at{x - anchor_x * scale, y - anchor_y * scale, scale};
            if (!nearest) nearest = at;
            if (shows_snapshot(snapshot, output, at)) return at;
        }
    }
    return std::nullopt;
}

class FootOnSway : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
        for (const char* tool : {"/usr/bin/sway", "/usr/bin/foot", "/usr/bin/grim"})
            if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
        sway.emplace(1600, 1200);
        if (!sway->ready()) GTEST_SKIP() << "headless sway did not start: " << sway->why_not();
    }
    std::optional<HeadlessSway> sway;
    TempDir dir;
};

// The headless run's end is the final picture, where vortelan waits for a key: foot shows the
// same picture while vortelan waits there. A window of 1400x1100 holds the picture twice over.
TEST_F(FootOnSway, TheFinalPictureIsTheSnapshotInSixelPixels) {
    fs::path reference = dir / "final.png";
    RunResult headless = run_binary(
        VORTELAN_BINARY, {"--display=none", "--clock=virtual", "--snapshot=" + reference.string()});
    ASSERT_EQ(headless.status, 0) << headless.err;
    PngImage snapshot;
    ASSERT_TRUE(read_png(reference, snapshot));

    fs::path vortelan = sway->copy_program_in(VORTELAN_BINARY);
    auto foot =
        sway->start("/usr/bin/foot", {"--window-size-pixels=1400x1100", "--", vortelan.string(),
                                      "--display=terminal", "--clock=virtual"});
    PngImage output;
    std::optional<Placement> placement, nearest;
    bool shown = sway->wait_for_picture(
        "HEADLESS-1",
        [&](const PngImage& image) { return (placement = find_picture(snapshot, image, nearest)); },
        output, 60s);
    std::string where = "no run of the picture's first colour is a whole multiple of its own";
    if (nearest) {
        int64_t differing = 0;
        shows_snapshot(snapshot, output, *nearest, &differing);
        where = "nearest at " + std::to_string(nearest->left) + "," + std::to_string(nearest->top) +
                " times " + std::to_string(nearest->scale) + ", " + std::to_string(differing) +
                " pixels differ";
    }
    EXPECT_TRUE(shown) << "foot does not show the final picture exactly: " << where << "; "
                       << foot->errors();
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->scale, 2);
}

}  // namespace
