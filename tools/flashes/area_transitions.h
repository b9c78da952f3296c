// Transitions over an area of the visual field: a window of the picture that stands for 10
// degrees of it makes a transition when more than a quarter of its pixels make one together in
// the same direction, the other way from the window's last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/flashes/pixel_transitions.h"

// The window that stands for 10 degrees of visual field at a usual distance from the screen:
// 341x256 pixels of a 1024x768 one, in proportion to the picture (213x160 of 640x480).
struct FieldSize {
    int width = 0;
    int height = 0;
};
FieldSize field_of(int picture_width, int picture_height);

class AreaTransitions {
public:
    AreaTransitions(int picture_width, int picture_height);

    // One picture's pixel transitions, shown from start_cs hundredths of a second on; start
    // times never go back and stay below 2^31 (248 days).
    void take(const TransitionMap& transitions, int64_t start_cs);

    // The most transitions any one window made in any one second (from a start time up to, not
    // including, a second later). It stops at ring_size, 16 flashes, more than a recording of
    // 18.2 pictures a second can hold.
    int most_in_a_second() const { return most_; }

    static constexpr int ring_size = 32;

private:
    void count(size_t window, bool rise, bool fall, int32_t time_cs);

    int picture_width_;
    FieldSize field_;
    int columns_;  // window positions across, and down
    int rows_;
    std::vector<uint32_t> rise_sums_;  // summed-area tables of this picture's rises and falls
    std::vector<uint32_t> fall_sums_;
    // Each window's last direction and the times of its transitions within the last second,
    // ring_size a window, oldest first from ring_first_.
    std::vector<Direction> last_;
    std::vector<int32_t> ring_;
    std::vector<uint8_t> ring_first_;
    std::vector<uint8_t> ring_count_;
    int most_ = 0;
};
