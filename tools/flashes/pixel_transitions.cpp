#include "tools/flashes/pixel_transitions.h"

#include <algorithm>

namespace {

double sign(Direction direction) { return static_cast<int8_t>(direction); }

}  // namespace

void TransitionMap::clear(size_t pixel_count) {
    directions.assign(pixel_count, Direction::none);
    rises = falls = 0;
}

void TransitionMap::set(size_t pixel, Direction direction) {
    directions[pixel] = direction;
    rises += direction == Direction::rise;
    falls += direction == Direction::fall;
}

PixelTransitions::PixelTransitions(int pixel_count)
    : colour_(pixel_count),
      run_direction_(pixel_count, Direction::none),
      run_from_(pixel_count),
      run_extreme_(pixel_count),
      run_counted_(pixel_count),
      red_anchor_(pixel_count) {}

void PixelTransitions::start(const std::vector<uint32_t>& picture) {
    colour_ = picture;
    for (size_t pixel = 0; pixel < picture.size(); ++pixel) {
        Light light = light_of(picture[pixel]);
        run_from_[pixel] = run_extreme_[pixel] = light.luminance;
        red_anchor_[pixel] = light;
    }
    started_ = true;
}

void PixelTransitions::take(const std::vector<uint32_t>& picture, Transitions& found) {
    found.luminance.clear(picture.size());
    found.red.clear(picture.size());
    if (!started_) {
        start(picture);
        return;
    }
    for (size_t pixel = 0; pixel < picture.size(); ++pixel) {
        if (picture[pixel] == colour_[pixel]) continue;
        colour_[pixel] = picture[pixel];
        Light light = light_of(picture[pixel]);
        found.luminance.set(pixel, luminance_step(pixel, light.luminance));
        found.red.set(pixel, red_step(pixel, light));
    }
}

// A run turns where the luminance has come back from its extreme by the least change; smaller
// wobbles belong to the run they lie in. A run is counted once, at the first picture where its
// darker end lies below dark_end_below (a rise's start, a fall's lowest point so far).
Direction PixelTransitions::luminance_step(size_t pixel, float luminance) {
    Direction& direction = run_direction_[pixel];
    float& from = run_from_[pixel];
    float& extreme = run_extreme_[pixel];
    double now = luminance;
    if (direction == Direction::none) {
        from = std::min(from, luminance);        // the lowest so far
        extreme = std::max(extreme, luminance);  // the highest so far
        if (now - from >= least_luminance_change) {
            direction = Direction::rise;
        } else if (extreme - now >= least_luminance_change) {
            direction = Direction::fall;
            from = extreme;
        } else {
            return Direction::none;
        }
        extreme = luminance;
        run_counted_[pixel] = false;
    } else if (sign(direction) * (now - extreme) >= 0) {
        extreme = luminance;  // further the same way
    } else if (sign(direction) * (extreme - now) >= least_luminance_change) {
        direction = direction == Direction::rise ? Direction::fall : Direction::rise;
        from = extreme;
        extreme = luminance;
        run_counted_[pixel] = false;
    }
    if (run_counted_[pixel] || std::min(from, extreme) >= dark_end_below) return Direction::none;
    run_counted_[pixel] = true;
    return direction;
}

// A colour more than the least red move from the anchor, with a saturated red at either end,
// is a transition, and the new anchor; other changes leave the anchor where it is.
Direction PixelTransitions::red_step(size_t pixel, const Light& light) {
    Light& anchor = red_anchor_[pixel];
    if (!light.saturated_red && !anchor.saturated_red) return Direction::none;
    if (chromaticity_distance(light, anchor) <= least_red_move) return Direction::none;
    Direction direction =
        light.saturated_red && !anchor.saturated_red ? Direction::rise : Direction::fall;
    anchor = light;
    return direction;
}
