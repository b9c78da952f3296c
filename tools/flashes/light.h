// What a colour is to the eye, as flash thresholds weigh it: its relative luminance, its
// chromaticity and whether it is a saturated red.
#pragma once

#include <cstdint>

// The light of an sRGB colour: relative luminance from 0 (black) to 1 (white), chromaticity
// (u', v') in the CIE 1976 UCS diagram, and whether red is at least 0.8 of its linear light.
struct Light {
    float luminance = 0;
    float u = 0;
    float v = 0;
    bool saturated_red = false;
};

// The light of 0xRRGGBB. Black, which has no chromaticity of its own, takes white's, the colour
// of every grey.
Light light_of(uint32_t rgb);

// How far apart two chromaticities lie in the u'v' diagram.
double chromaticity_distance(const Light& a, const Light& b);
