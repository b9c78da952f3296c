// The headless host: nothing is shown and no input comes but the scripted keys. It is the
// platform's own, since the core runs on it whenever no other host is started (--display=none
// chooses it too).
#pragma once

#include <memory>

#include "platform/host.h"

std::unique_ptr<Host> make_headless_host();
