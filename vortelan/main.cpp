#include "launcher/run_program.h"
#include "vortelan/sieve.h"

int main(int argc, char** argv) {
    ProgramInfo info{"vortelan", "",
                     "Animates the sieve of Eratosthenes on a grid of 1000 numbers.", run_sieve};
    return run_program(argc, argv, info);
}
