// What the page's key presses become. The page names each press as the browser does
// (KeyboardEvent.key): a printable character arrives as "text:" and the character in UTF-8, any
// other key by its name ("Escape", "ArrowUp", "F9"). The page handles the fullscreen keys itself,
// since a browser allows fullscreen only while it handles the press.
#pragma once

#include <string_view>
#include <vector>

#include "platform/host.h"

// The events one named key press gives: PC keys for the buffer, or the host's own keys (F9
// freezes and resumes, F7 and F8 step the clock's speed down and up, F6 puts it back to 1x, F2
// saves a screenshot, F10 starts and stops a recording); none for other keys.
std::vector<HostEvent> translate_page_key(std::string_view name);
