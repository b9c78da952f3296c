// The server's nearest filter takes the host's scaling over only where a step makes the two
// agree: at every whole scale of every picture the modes make up to 3840x2880 (16.16 fixed
// point falls short of some from 5120x3840 on), and at a 3840x2160 screen's picture, a step
// must be found, and the step must show each position the host's source.
#include <gtest/gtest.h>

#include <string>

#include "hosts/window/nearest_filter.h"
#include "platform/picture.h"

namespace {

void expect_exact_step(int count, int sources) {
    SCOPED_TRACE(std::to_string(sources) + " sources to " + std::to_string(count));
    auto step = exact_filter_step(count, sources);
    ASSERT_TRUE(step.has_value());
    for (int p = 0; p < count; ++p)
        ASSERT_EQ(filtered_source(p, *step), nearest_source(p, count, sources)) << "at " << p;
}

TEST(NearestFilter, EveryWholeScaleAndThe4KPictureHaveAnExactStep) {
    for (int scale = 1; scale <= 6; ++scale) {
        // 640x480, 320x200 and the text mode's 640x400, each shown 4:3 at 640x480 times scale.
        for (int sources : {640, 320}) expect_exact_step(four_three_width * scale, sources);
        for (int sources : {480, 400, 200}) expect_exact_step(four_three_height * scale, sources);
    }
    for (int sources : {640, 320}) expect_exact_step(2880, sources);
    for (int sources : {480, 400, 200}) expect_exact_step(2160, sources);
}

// At a size where the filter's edges fall apart from the host's, no step is offered and the
// host scales the picture itself.
TEST(NearestFilter, ASizeNoStepSuitsHasNone) {
    EXPECT_FALSE(exact_filter_step(933, 640).has_value());
    EXPECT_FALSE(exact_filter_step(0, 640).has_value());
}

}  // namespace
