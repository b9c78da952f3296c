/*
 * Restores the text screen first, because nothing runs after end_program.
 */
#include "tavik/effect_kit/quit.h"

#include "platform/program.h"
#include "platform/screen.h"

void quit_player() {
    set_mode(ScreenMode::text_80x25);
    set_text_size(80, 25);
    clear_screen();
    end_program();
}
