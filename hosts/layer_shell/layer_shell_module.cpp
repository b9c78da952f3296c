// The layer-shell host as a module the programs load when a run chooses it.
#include "hosts/host_module.h"
#include "hosts/layer_shell/layer_shell.h"

extern "C" const HostModule host_module{make_layer_shell_host};
