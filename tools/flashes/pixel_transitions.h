// Each pixel's transitions from one picture to the next: the rises and falls of its luminance
// and its changes to and from a saturated red that a flash is made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/flashes/light.h"

// A transition's direction: brighter (or into red) and darker (or out of red); none when the
// pixel made no transition in this picture.
enum class Direction : int8_t { none = 0, rise = 1, fall = -1 };

// A luminance transition: a rise or fall between a pixel's turning points of at least
// this much of white's luminance, the darker end below dark_end_below.
inline constexpr double least_luminance_change = 0.1;
inline constexpr double dark_end_below = 0.8;
// A red transition: a move of more than this in the u'v' diagram to or from a saturated red.
inline constexpr double least_red_move = 0.2;

// One kind of transition in one picture: a direction a pixel, in the picture's order, and how
// many pixels rise and fall.
struct TransitionMap {
    std::vector<Direction> directions;
    int rises = 0;
    int falls = 0;

    void clear(size_t pixel_count);
    void set(size_t pixel, Direction direction);
};

struct Transitions {
    TransitionMap luminance;
    TransitionMap red;
};

class PixelTransitions {
public:
    explicit PixelTransitions(int pixel_count);

    // The transitions the next picture (0xRRGGBB a pixel) makes from the ones before it. The
    // first picture makes none: it is where every pixel starts.
    void take(const std::vector<uint32_t>& picture, Transitions& found);

private:
    Direction luminance_step(size_t pixel, float luminance);
    Direction red_step(size_t pixel, const Light& light);
    void start(const std::vector<uint32_t>& picture);

    std::vector<uint32_t> colour_;
    // The luminance's run since its last turning point: its direction (none before the first
    // run), where it started and the furthest it reached (before the first run, the lowest and
    // the highest so far), and whether it was counted.
    std::vector<Direction> run_direction_;
    std::vector<float> run_from_;
    std::vector<float> run_extreme_;
    std::vector<uint8_t> run_counted_;
    // The colour the last red transition ended on (at first, the pixel's first colour).
    std::vector<Light> red_anchor_;
    bool started_ = false;
};
