#include "vortelan/sieve.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "vortelan/cells.h"

namespace {

constexpr int16_t last_number = 999;
constexpr int16_t last_frame = 1800;

constexpr int black = 0;
constexpr int dark_grey = 8;
constexpr int light_green = 10;

constexpr const char* title_line = "The sieve of Eratosthenes: the primes below 1000";
constexpr const char* credit_line =
    "By the tavik and vortelan developers, github.com/tavik-vortelan/tavik, 2026";

[[noreturn]] void quit() {
    set_mode(ScreenMode::text_80x25);
    print_text(title_line, true);
    print_text(credit_line, true);
    end_program();
}

// The tick byte wraps at 256: the target counts as reached when the counter equals it or has
// passed it by fewer than 200 ticks, or lies more than 200 below it (wrapped past 255).
bool pause_reached(int n) {
    int t = sieve().pause_target;
    return n == t || (t < n && n < t + 200) || t - n > 200;
}

// The m with 33 + i divisible by p, for i the smallest of 0, 1, 2, starts a straight run down
// the 34-column grid; 3 means p has no straight run.
int16_t run_direction(int16_t p) {
    for (int16_t i = 0; i <= 2; ++i)
        if ((33 + i) % p == 0) return i;
    return 3;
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
void mark_cell(int16_t x, int16_t y) { paste_block(x, y, block_slot(0), PasteAction::bitwise_or); }

void cross_out_multiples_of(int16_t p) {
    bool run_walked = false;
    int16_t kmax = last_number / p;
    int16_t i = run_direction(p);
    for (int16_t k = 2; k <= kmax; ++k) {
        auto m = static_cast<int16_t>(k * p);
        // Once the first run is walked, the runs from multiples up to p + 35 cover all the rest.
        if (run_walked && m > p + 35) return;
        while (true) {
            int16_t x = cell_x(m);
            int16_t y = cell_y(m);
            if (i < 3) {
                draw_run_segment(x, y, i);
                m = static_cast<int16_t>(m + 33 + i);
                run_walked = true;
            } else if (is_unmarked(m)) {
                draw_cross(x, y);
            }
            mark_cell(x, y);
            if (i == 3) break;
            if (m > last_number) {
                pause_or_quit();
                schedule_pause(3);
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

std::span<int16_t> block_slot(int slot) {
    return std::span(sieve().block_store)
        .subspan(static_cast<size_t>(slot) * slot_words, slot_words);
}

bool is_unmarked(int16_t n) { return read_pixel(cell_x(n) + 8, cell_y(n) + 2) == dark_grey; }

void schedule_pause(int16_t d) {
    sieve().pause_target = static_cast<int16_t>((tick_byte() + d) % 256);
}

void pause_or_quit() {
    int16_t& pause_target = sieve().pause_target;
    if (pause_target == -1) return;
    while (true) {
        int n = tick_byte();
        if (!poll_key().empty()) quit();
        if (pause_reached(n)) break;
    }
    pause_target = -1;
}

void draw_grid() {
    for (int16_t n = 0; n <= last_number; ++n) draw_cell(n);
}

void cross_out_multiples() {
    auto limit = static_cast<int16_t>(std::floor(std::sqrt(999.0)));
    for (int16_t p = 2; p <= limit; ++p) {
        // The number under sieve, right of the grid, composite ones included.
        move_cursor(1, 70);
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
    schedule_pause(1);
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
    sieve().pause_target = -1;
    draw_grid();
    // Cell 0, a black frame around colour 1, is the marking image.
    copy_block(0, 0, 15, 15, block_slot(0));
    schedule_pause(3);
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

void run_sieve() {
    run_animation();
    wait_key();
    end_program();
}
