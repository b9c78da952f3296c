// The mouse pointer as an X server shows it now, through the XFixes extension: whether a pointer
// can be seen at all. Kept apart from xvfb.h because Xlib's names collide with everyone's.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>

// Whether the pointer the X display shows has a pixel that is not fully transparent; nothing
// when the display or its XFixes extension cannot be reached.
std::optional<bool> pointer_visible(const std::string& display);

// Looks at the pointer until it is visible or not as wanted, for at most timeout: a client that
// hides it or ends changes it a moment after. The last answer.
inline std::optional<bool> wait_for_pointer(const std::string& display, bool visible,
                                            std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<bool> seen = pointer_visible(display);
    while (seen != visible && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = pointer_visible(display);
    }
    return seen;
}
