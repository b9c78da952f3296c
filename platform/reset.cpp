#include "platform/reset.h"

#include "platform/machine.h"
#include "platform/options.h"
#include "platform/program.h"
#include "platform/screen.h"

void reset_machine() {
    machine = Machine{};
    set_mode(ScreenMode::text_80x25);
    set_host_options(HostOptions{});
    clear_error_report();
}
