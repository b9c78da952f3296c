/*
 * Replaces the whole machine first, because set_mode then fills in the new one.
 */
#include "platform/reset.h"

#include "platform/file_channels.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/screen.h"

void reset_machine() {
    machine = Machine{};
    set_mode(ScreenMode::text_80x25);
    close_all_files();
    clear_error_report();
}
