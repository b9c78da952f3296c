// The sieve of Eratosthenes as an animation on the grid of cells. The screen is the sieve's
// memory: a number is still unmarked while the test pixel of its cell keeps colour 8.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// A prime's block on the screen: its current top-left pixel.
struct BlockPosition {
    int16_t x = 0;
    int16_t y = 0;
};

inline constexpr int prime_count = 168;          // the primes below 1000
inline constexpr int slot_words = 66;            // one 16x16 block in the 16-colour mode
inline constexpr int block_store_words = 12001;  // room for more than prime_count slots
inline constexpr int marking_slot = 0;           // the marking image, until gathering
inline constexpr int16_t no_pause = -1;          // pause_target while no pause is pending

// The program's state: the pending pause, the saved blocks and the procession's progress.
struct Sieve {
    // Tick byte at which the pending pause ends, or no_pause.
    int16_t pause_target = no_pause;
    // Saved 16x16 blocks, slot_words apiece: slot 0 first holds the marking image, then the
    // gathering puts the primes' cells into slots 0 to 167.
    std::array<int16_t, block_store_words> block_store{};
    // Where the block of each prime stands now, in increasing order of the primes.
    std::array<BlockPosition, prime_count> prime_list{};
    // Procession: index of the last block that has joined (-1 before any), and how many leading
    // blocks (0, 1, 2, ... in order) have reached their target column.
    int16_t last_joined = -1;
    int16_t done = 0;
};

// The one state of the run.
Sieve& sieve();
// Back to the state of a program that has not started: no pause, empty store and list; the
// machine stays as it is.
void reset_sieve();
// Back to the machine and the sieve a run of vortelan starts with (reset_machine and
// reset_sieve): every vortelan test fixture starts here.
void reset_vortelan();

// For a replay of the run: the sieve set aside, a fresh one in its place; and back.
void set_sieve_aside();
void put_sieve_back();

std::span<int16_t> block_slot(int slot);

bool is_unmarked(int16_t n);
void schedule_pause(int16_t d);
// Waits for the pause target, watching the keyboard; a key ends the program through the quit
// path. Returns at once when no pause is pending.
void pause_or_quit();

// Draws cells 0 to 999.
void draw_grid();
// Visits and marks the multiples of every prime from 2 to 31, pausing after each straight run.
void cross_out_multiples();
// Copies the cells still unmarked into slots 0, 1, ... and records where they stand.
void gather_primes();
// One frame of the procession: the cell of number t is tested, then every joined block moves.
void procession_frame(int16_t t);

// The screen up to the end of the sieve: the grid, the marking image, the crossing out.
void draw_and_sieve();
// Everything up to the final wait: the grid, the sieve, the beep, the gathering and the
// procession.
void run_animation();
// In screen-saver mode, between two shows: the final picture for about ten seconds.
void hold_final_picture();
// The whole program: the animation, then a wait for a key and the end; in screen-saver mode the
// animation again and again, each final picture held for a while.
void run_sieve();
