// A colour's light as the flash thresholds weigh it: the sRGB primaries, white, black and a grey
// against their published luminance and chromaticity, and where a red becomes saturated.
#include <gtest/gtest.h>

#include <cstdint>

#include "tools/flashes/light.h"

namespace {

TEST(LightOf, MatchesThePrimariesAndWhite) {
    struct Case {
        uint32_t rgb;
        double luminance, u, v;
        bool saturated_red;
    };
    const Case cases[] = {
        {0xFF0000, 0.2126, 0.4507, 0.5229, true},   // sRGB red, x 0.64 y 0.33
        {0x00FF00, 0.7152, 0.1250, 0.5625, false},  // green, x 0.30 y 0.60
        {0x0000FF, 0.0722, 0.1754, 0.1579, false},  // blue, x 0.15 y 0.06
        {0xFFFFFF, 1.0, 0.1978, 0.4683, false},     // D65 white
        {0x808080, 0.2159, 0.1978, 0.4683, false},  // every grey has white's chromaticity
        {0x000000, 0.0, 0.1978, 0.4683, false},     // and so does black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rgb);
        Light light = light_of(c.rgb);
        EXPECT_NEAR(light.luminance, c.luminance, 5e-4);
        EXPECT_NEAR(light.u, c.u, 5e-4);
        EXPECT_NEAR(light.v, c.v, 5e-4);
        EXPECT_EQ(light.saturated_red, c.saturated_red);
    }
}

// Red is 0.8 of the linear light of (255, 99, 99) and just more; of (255, 100, 100), just less.
TEST(LightOf, SaturatedRedFromFourFifthsOfTheLight) {
    EXPECT_TRUE(light_of(0xFF6363).saturated_red);
    EXPECT_FALSE(light_of(0xFF6464).saturated_red);
    EXPECT_TRUE(light_of(0x010000).saturated_red);  // however dark
    EXPECT_FALSE(light_of(0x000000).saturated_red);
}

}  // namespace
