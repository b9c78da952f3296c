/*
 * Describes the sieve program to the launcher and returns the launcher's result as the exit
 * status. Besides run_sieve it passes two functions that store the sieve's state and restore it,
 * so a replay can start afresh.
 */
#include "launcher/run_program.h"
#include "vortelan/sieve.h"

namespace {

const char* const keys =
    "  any key               at a pause of the sieve or in the procession: end it\n"
    "                        with two lines; after the procession: end it\n";

}  // namespace

int main(int argc, char** argv) {
    ProgramInfo info{"vortelan",
                     "",
                     "Animates the sieve of Eratosthenes on a grid of 1000 numbers.",
                     run_sieve,
                     nullptr,
                     nullptr,
                     keys,
                     set_sieve_aside,
                     put_sieve_back};
    return run_program(argc, argv, info);
}
