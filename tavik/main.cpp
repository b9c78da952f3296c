#include "launcher/run_program.h"
#include "tavik/shell/player.h"

int main(int argc, char** argv) {
    ProgramInfo info{"tavik", "LANGUAGE-FILE",
                     "Plays ten generated palette effects, one after another, for ever.",
                     run_player, "tavik.cfg"};
    return run_program(argc, argv, info);
}
