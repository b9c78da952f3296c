// The headless host: nothing is shown and no input comes but the scripted keys.
#pragma once

#include <memory>

#include "platform/host.h"

std::unique_ptr<Host> make_headless_host();
