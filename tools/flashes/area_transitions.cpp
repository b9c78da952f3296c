#include "tools/flashes/area_transitions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t second_cs = 100;

// Sums of pixels in `which` direction above and left of each point: (width + 1) x (height + 1).
void sum_table(const std::vector<Direction>& directions, Direction which, int width,
               std::vector<uint32_t>& sums) {
    int height = static_cast<int>(directions.size()) / width;
    size_t stride = static_cast<size_t>(width) + 1;
    sums.assign(stride * (height + 1), 0);
    for (int y = 0; y < height; ++y) {
        uint32_t row = 0;
        for (int x = 0; x < width; ++x) {
            row += directions[static_cast<size_t>(y) * width + x] == which;
            sums[(y + 1) * stride + x + 1] = sums[y * stride + x + 1] + row;
        }
    }
}

uint32_t sum_in(const std::vector<uint32_t>& sums, int stride, int x, int y, FieldSize field) {
    size_t top = static_cast<size_t>(y) * stride,
           bottom = top + static_cast<size_t>(field.height) * stride;
    return sums[bottom + x + field.width] - sums[top + x + field.width] - sums[bottom + x] +
           sums[top + x];
}

}  // namespace

FieldSize field_of(int picture_width, int picture_height) {
    return {static_cast<int>(std::nearbyint(picture_width * 341.0 / 1024)),
            static_cast<int>(std::nearbyint(picture_height * 256.0 / 768))};
}

AreaTransitions::AreaTransitions(int picture_width, int picture_height)
    : picture_width_(picture_width),
      field_(field_of(picture_width, picture_height)),
      columns_(picture_width - field_.width + 1),
      rows_(picture_height - field_.height + 1) {
    size_t windows = static_cast<size_t>(columns_) * rows_;
    last_.assign(windows, Direction::none);
    ring_.assign(windows * ring_size, 0);
    ring_first_.assign(windows, 0);
    ring_count_.assign(windows, 0);
}

void AreaTransitions::take(const TransitionMap& transitions, int64_t start_cs) {
    int64_t field_area = static_cast<int64_t>(field_.width) * field_.height;
    auto more_than_a_quarter = [field_area](int64_t pixels) { return 4 * pixels > field_area; };
    bool rises = more_than_a_quarter(transitions.rises);
    bool falls = more_than_a_quarter(transitions.falls);
    if (!rises && !falls) return;  // no window can hold a quarter's worth
    if (rises) sum_table(transitions.directions, Direction::rise, picture_width_, rise_sums_);
    if (falls) sum_table(transitions.directions, Direction::fall, picture_width_, fall_sums_);
    int stride = picture_width_ + 1;
    for (int y = 0; y < rows_; ++y)
        for (int x = 0; x < columns_; ++x) {
            uint32_t up = rises ? sum_in(rise_sums_, stride, x, y, field_) : 0;
            uint32_t down = falls ? sum_in(fall_sums_, stride, x, y, field_) : 0;
            bool rise = more_than_a_quarter(up), fall = more_than_a_quarter(down);
            if (rise || fall)
                count(static_cast<size_t>(y) * columns_ + x, rise, fall,
                      static_cast<int32_t>(start_cs));
        }
}

// A window where more than a quarter rises and more than a quarter falls at once, as where two
// halves flash in turn, makes the one transition that opposes its last.
void AreaTransitions::count(size_t window, bool rise, bool fall, int32_t time_cs) {
    Direction direction =
        rise && fall ? (last_[window] == Direction::rise ? Direction::fall : Direction::rise)
        : rise       ? Direction::rise
                     : Direction::fall;
    if (last_[window] == direction) return;  // a flash is a pair of opposing transitions
    last_[window] = direction;
    int32_t* ring = &ring_[window * ring_size];
    uint8_t& first = ring_first_[window];
    uint8_t& count = ring_count_[window];
    while (count > 0 && time_cs - ring[first] >= second_cs) {
        first = (first + 1) % ring_size;
        --count;
    }
    if (count == ring_size) {  // full within a second: the count stays at the ring's size
        first = (first + 1) % ring_size;
        --count;
    }
    ring[(first + count) % ring_size] = time_cs;
    ++count;
    most_ = std::max<int>(most_, count);
}
