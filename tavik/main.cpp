/*
 * Describes the program in one record and hands it with the command line to run_program, whose
 * result becomes the exit status.
 */
#include "launcher/run_program.h"
#include "tavik/shell/player.h"

namespace {

// The literals join into one string, so each line carries its own line break.
const char* const keys =
    "  Space                 end the effect; the next one is picked\n"
    "  Esc                   end the program\n"
    "  M                     open the settings screen, where:\n"
    "    arrows              move the highlight\n"
    "    + -                 raise, lower the highlighted value\n"
    "    * /                 lengthen, shorten the pause before each effect\n"
    "    Space               switch free running (no pacing, no pause)\n"
    "    S                   save tavik.cfg\n"
    "    Enter               back to the effects\n"
    "    Esc                 end the program\n";

}  // namespace

int main(int argc, char** argv) {
    // Values are matched by position and most are strings, so two swapped ones would still
    // compile.
    ProgramInfo info{"tavik",
                     "LANGUAGE-FILE",
                     "Plays ten generated palette effects, one after another, for ever.",
                     run_player,
                     "tavik.cfg",
                     "english.txt",
                     keys};
    return run_program(argc, argv, info);
}
