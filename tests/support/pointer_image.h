// The mouse pointer as an X server shows it now, through the XFixes extension: whether a pointer
// can be seen at all. Kept apart from xvfb.h because Xlib's names collide with everyone's.
#pragma once

#include <optional>
#include <string>

// Whether the pointer the X display shows has a pixel that is not fully transparent; nothing
// when the display or its XFixes extension cannot be reached.
std::optional<bool> pointer_visible(const std::string& display);
