// The --time parser on arbitrary strings: what it accepts is a time of the day.
#include <cstdlib>
#include <string_view>

#include "launcher/option_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double seconds = -1;
    if (parse_time(text, seconds) && !(seconds >= 0 && seconds < 86400)) abort();
    return 0;
}
