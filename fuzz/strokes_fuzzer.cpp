// The stroke interpreter on arbitrary strings, in both graphics modes, from a point the first
// bytes choose (on or off the screen).
#include <cstring>

#include "fuzz_support.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static bool started = false;
    if (!started) {
        reset_machine();
        started = true;
    }
    set_mode(data[0] & 1 ? ScreenMode::graphics_640x480 : ScreenMode::graphics_320x200);
    machine.current_x = static_cast<int8_t>(data[1]) * 8;
    machine.current_y = static_cast<int8_t>(data[2]) * 8;
    std::string_view commands(reinterpret_cast<const char*>(data + 3), size - 3);
    run_stopping([&] { draw_strokes(commands); });
    // The 16-colour mode never draws with a colour above 15.
    if (machine.colour_mask == 0x0F && machine.stroke_colour > 15) abort();
    return 0;
}
