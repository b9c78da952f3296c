// The browser host: the machine on a web page's canvas, fed by the page's keyboard.
#pragma once

#include <memory>

#include "platform/host.h"

std::unique_ptr<Host> make_browser_host(const HostSettings& settings);
