// The browser host: the machine on a web page's canvas, fed by the page's keyboard.
#pragma once

#include "hosts/host_settings.h"

// The page's canvas; it always opens.
HostOpening make_browser_host(const HostSettings& settings);
