/*
 * Counts general and red flashes separately over pictures added in time order.
 */
#include "tools/flashes/flash_meter.h"

FlashMeter::FlashMeter(int width, int height)
    : pixels_(width * height), general_(width, height), red_(width, height) {}

void FlashMeter::add_picture(const std::vector<uint32_t>& picture, int64_t start_cs) {
    pixels_.take(picture, found_);
    general_.take(found_.luminance, start_cs);
    red_.take(found_.red, start_cs);
}

FlashCounts FlashMeter::worst_second() const {
    // Two opposing transitions make one flash and an odd one is dropped: 7 give 3.
    return {general_.most_in_a_second() / 2, red_.most_in_a_second() / 2};
}
