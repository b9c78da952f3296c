// The terminal host as a module the programs load when a run chooses it.
#include "hosts/host_module.h"
#include "hosts/terminal/terminal.h"

extern "C" const HostModule host_module{make_terminal_host};
