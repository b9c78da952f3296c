// What a host built as a loaded module gives the program that loads it.
#pragma once

#include "hosts/host_settings.h"

// The host's factory: the host, open, or why it cannot open.
struct HostModule {
    HostOpening (*make)(const HostSettings& settings);
};

// The name the module exports its HostModule under, for dlsym.
inline constexpr const char* host_module_symbol = "host_module";

extern "C" const HostModule host_module;
