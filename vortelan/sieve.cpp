#include "vortelan/sieve.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/run_settings.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "vortelan/cells.h"

namespace {

constexpr int16_t last_number = 999;
constexpr int16_t last_frame = 1800;

// Ticks from one straight run's pause to the next, and from one procession frame to the next.
constexpr int16_t run_pause_ticks = 3;
constexpr int16_t frame_pause_ticks = 1;
// As a screen saver, the final picture holds for 7 pauses of 26 ticks (182 ticks, about ten
// seconds) before the show starts again. One pause cannot wait that long: a target that lies
// across the counter's wrap counts as passed when more than 56 ticks away.
constexpr int saver_hold_pauses = 7;
constexpr int16_t saver_hold_pause_ticks = 26;
// A pause target counts as passed once the counter is on it or fewer than this many ticks past
// it. With so wide a window a target set more than 56 ticks (256 - 200) ahead across the
// counter's wrap already counts as passed, so each pause stays short (1, 3 or 26 ticks) and the
// screen saver's hold is made of several pauses.
constexpr int wrap_window = 200;

// Steps from a cell to the cells below-left and below-right of it on the grid.
constexpr int16_t below_left = grid_columns - 1;
constexpr int16_t below_right = grid_columns + 1;
// run_direction's answer for a prime with no straight run.
constexpr int16_t no_run = 3;

// Text row and column where the number under sieve is shown, right of the grid.
constexpr int sieve_number_row = 1;
constexpr int sieve_number_column = 70;

constexpr const char* title_line = "The sieve of Eratosthenes: the primes below 1000";
constexpr const char* credit_line =
    "By the tavik and vortelan developers, github.com/tavik-vortelan/tavik, 2026";

[[noreturn]] void quit() {
    set_mode(ScreenMode::text_80x25);
    print_text(title_line, true);
    print_text(credit_line, true);
    end_program();
}

// The multiples of p form straight runs down the grid when p divides below_left + i, for i the
// smallest of 0 (below-left), 1 (below), 2 (below-right); no_run when p divides none.
int16_t run_direction(int16_t p) {
    for (int16_t i = 0; i <= 2; ++i)
        if ((below_left + i) % p == 0) return i;
    return no_run;
}

void draw_cross(int16_t x, int16_t y) {
    plot(x, y);
    draw_strokes("c10f15bu15g15");
}

// A segment from the cell towards the next cell of the run: below-left, below or below-right.
void draw_run_segment(int16_t x, int16_t y, int16_t i) {
    draw_line(x + 15 - std::floor(7.5 * i), y, Offset{15.0 * i - 15, 15}, light_green);
}

// ORs the marking image (black frame, colour 1 inside) onto the cell: its inner pixels gain the
// lowest colour bit, so the test pixel leaves colour 8.
void mark_cell(int16_t x, int16_t y) {
    paste_block(x, y, block_slot(marking_slot), PasteAction::bitwise_or);
}

void cross_out_multiples_of(int16_t p) {
    bool run_walked = false;
    int16_t kmax = last_number / p;
    int16_t i = run_direction(p);
    for (int16_t k = 2; k <= kmax; ++k) {
        auto m = static_cast<int16_t>(k * p);
        // Once the first run is walked, the runs from multiples up to p + below_right cover all
        // the rest.
        if (run_walked && m > p + below_right) return;
        while (true) {
            int16_t x = cell_x(m);
            int16_t y = cell_y(m);
            if (i != no_run) {
                draw_run_segment(x, y, i);
                m = static_cast<int16_t>(m + below_left + i);
                run_walked = true;
            } else if (is_unmarked(m)) {
                draw_cross(x, y);
            }
            mark_cell(x, y);
            if (i == no_run) break;
            if (m > last_number) {
                pause_or_quit();
                schedule_pause(run_pause_ticks);
                break;
            }
        }
    }
}

// Moves block q one pixel: along its row to its target column, then, once every block before
// it has reached its own target column, up to its target row.
void move_block(int16_t q) {
    int16_t& done = sieve().done;
    BlockPosition& at = sieve().prime_list[q];
    int16_t tx = cell_x(q);
    int16_t ty = cell_y(q);
    if (at.x == tx && (at.y == ty || q > done)) return;
    if (at.x == tx)
        --at.y;
    else
        at.x = static_cast<int16_t>(at.x + (tx > at.x ? 1 : -1));
    paste_block(at.x, at.y, block_slot(q), PasteAction::copy);
    if (at.x == tx && q == done) ++done;
}

}  // namespace

Sieve& sieve() {
    static Sieve state;
    return state;
}

void reset_sieve() { sieve() = Sieve{}; }

namespace {

Sieve sieve_aside;  // the run's, while a replay runs

}  // namespace

void set_sieve_aside() {
    sieve_aside = sieve();
    reset_sieve();
}

void put_sieve_back() { sieve() = sieve_aside; }

void reset_vortelan() {
    reset_machine();
    reset_sieve();
}

std::span<int16_t> block_slot(int slot) {
    return std::span(sieve().block_store)
        .subspan(static_cast<size_t>(slot) * slot_words, slot_words);
}

bool is_unmarked(int16_t n) {
    return read_pixel(cell_x(n) + mark_pixel_dx, cell_y(n) + mark_pixel_dy) == dark_grey;
}

void schedule_pause(int16_t d) {
    sieve().pause_target = static_cast<int16_t>((tick_byte() + d) % tick_byte_values);
}

void pause_or_quit() {
    int16_t& pause_target = sieve().pause_target;
    if (pause_target == no_pause) return;
    while (true) {
        int n = tick_byte();
        if (!poll_key().empty()) quit();
        if (tick_target_passed(n, pause_target, wrap_window)) break;
    }
    pause_target = no_pause;
}

void draw_grid() {
    for (int16_t n = 0; n <= last_number; ++n) draw_cell(n);
}

void cross_out_multiples() {
    auto limit = static_cast<int16_t>(std::floor(std::sqrt(static_cast<double>(last_number))));
    for (int16_t p = 2; p <= limit; ++p) {
        // The number under sieve, right of the grid, composite ones included.
        move_cursor(sieve_number_row, sieve_number_column);
        print_number(p);
        print_text("", true);
        if (is_unmarked(p)) cross_out_multiples_of(p);
    }
}

void gather_primes() {
    int16_t g = -1;
    for (int16_t m = 0; m <= last_number; ++m) {
        if (!is_unmarked(m)) continue;
        ++g;
        int16_t x = cell_x(m);
        int16_t y = cell_y(m);
        sieve().prime_list[g] = {x, y};
        copy_block(x, y, x + 15, y + 15, block_slot(g));
    }
}

void procession_frame(int16_t t) {
    schedule_pause(frame_pause_ticks);
    // The erase front passes one cell a frame, ahead of every block, so cell t still shows
    // the sieve's result and a prime's block joins at the frame of its own number.
    if (is_unmarked(t))
        ++sieve().last_joined;
    else
        fill_box(cell_x(t), cell_y(t), Offset{15, 15}, black);
    int16_t last = sieve().last_joined;
    for (int16_t q = 0; q <= last; ++q) move_block(q);
    pause_or_quit();
}

void draw_and_sieve() {
    set_mode(ScreenMode::graphics_640x480);
    sieve().pause_target = no_pause;
    draw_grid();
    // Cell 0, a black frame around colour 1, is the marking image.
    copy_block(0, 0, 15, 15, block_slot(marking_slot));
    schedule_pause(run_pause_ticks);
    cross_out_multiples();
}

void run_animation() {
    draw_and_sieve();
    beep();
    gather_primes();
    sieve().last_joined = -1;
    sieve().done = 0;
    for (int16_t t = 0; t <= last_frame; ++t) procession_frame(t);
}

void hold_final_picture() {
    for (int i = 0; i < saver_hold_pauses; ++i) {
        schedule_pause(saver_hold_pause_ticks);
        pause_or_quit();
    }
}

void run_sieve() {
    run_animation();
    // A screen saver never waits for a key: the daemon ends it, so the show starts again.
    while (screen_saver_mode()) {
        hold_final_picture();
        run_animation();
    }
    wait_key();
    end_program();
}
