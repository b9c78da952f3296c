// The window host as a module the programs load when a run chooses it.
#include "hosts/host_module.h"
#include "hosts/window/window.h"

extern "C" const HostModule host_module{make_window_host};
