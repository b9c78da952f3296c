#include "tavik/settings/settings_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/keyboard.h"
#include "platform/numbers.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "tavik/config/effect_table.h"
#include "tavik/state/player_state.h"

namespace {

constexpr int heading_colour = 11;
constexpr int table_colour = 9;
constexpr int selected_colour = 15;
constexpr int settings_colour = 12;
constexpr int help_colour = 13;

constexpr int screen_rows = 25;
constexpr int field_width = 5;
constexpr int column_count = 5;
constexpr int16_t no_iterations = -1;
constexpr int max_weight = 49;
constexpr int max_chance = 20;
constexpr int max_pause_ticks = 60;

constexpr int heading_text = 0;
constexpr int table_foot_text = 1;
constexpr int pause_text = 2;
constexpr int first_help_text = 3;
constexpr int help_line_count = 9;
constexpr int free_running_text = 20;
constexpr int option_words_length = 7;  // the 3- and 4-character option words that end text 20

const std::string enter_key = key_text(pc_key::enter);
const std::string esc_key = key_text(pc_key::esc);
const std::string left_arrow = key_text(pc_key::left);
const std::string right_arrow = key_text(pc_key::right);
const std::string up_arrow = key_text(pc_key::up);
const std::string down_arrow = key_text(pc_key::down);

bool has_records() { return player().effect_count >= 1; }

bool any_record_has_iterations() {
    for (int k = 1; k <= player().effect_count; ++k)
        if (player().effect_table[k].iter_min != no_iterations) return true;
    return false;
}

// Characters first .. first + count - 1 of text (counted from 1), as far as the text has them.
std::string text_part(const std::string& text, long first, long count) {
    long from = std::max(first, 1L);
    long to = std::min(first + count - 1, static_cast<long>(text.size()));
    if (to < from) return "";
    return text.substr(from - 1, to - from + 1);
}

std::string percent_text(int16_t chance) { return std::to_string(chance * 5) + "%"; }

// The record table as it is being printed, kept from one drawing of the screen to the next.
class RecordTable {
public:
    void draw_row(int16_t r) {
        const EffectRecord& record = player().effect_table[r];
        printing_row_ = r;
        print_column_ = 1;
        set_text_colour(table_colour);
        print_in_row(record.name);
        cell_colour(0);
        print_in_row(format_field5(record.weight));
        cell_colour(1);
        print_in_row(percent_text(record.clear_before));
        cell_colour(2);
        tab_in_row(31);
        print_in_row(percent_text(record.clear_after));
        set_text_colour(table_colour);
        tab_in_row(36);
        print_in_row(record.description);
        double lowest = static_cast<double>(record.iter_min) * record.iter_scale;
        double highest =
            (static_cast<double>(record.iter_min) + record.iter_span) * record.iter_scale;
        cell_colour(3);
        print_in_row(format_field5(to_single(lowest)));
        cell_colour(4);
        print_in_row(format_field5(to_single(highest)));
        end_row(r);
    }

private:
    // The text colour for table column col of the row being printed: 15 on the highlight, else 9.
    void cell_colour(int col) const {
        bool selected = col == player().selected_column && printing_row_ == player().selected_row;
        set_text_colour(selected ? selected_colour : table_colour);
    }

    void print_in_row(const std::string& text) {
        print_text(text);
        print_column_ += static_cast<int>(text.size());
    }

    // A value wider than its cell can push the cursor past the column; tab_to would then start
    // a new line and shift the whole table, so the row simply goes on.
    void tab_in_row(int column) {
        if (print_column_ > column) return;
        tab_to(column);
        print_column_ = column;
    }

    void end_row(int16_t r) {
        int end = print_column_;
        if (end < drawn_row_end_[r]) print_text(std::string(drawn_row_end_[r] - end, ' '));
        drawn_row_end_[r] = end;
        print_text("", true);
    }

    // The record whose row is being printed.
    int16_t printing_row_ = 0;
    // Where the next character of the row being printed goes.
    int print_column_ = 1;
    // Where each record's row ended when it was last drawn, so a row that has become shorter
    // can blank what its longer predecessor left behind.
    std::array<int, max_effect_records + 1> drawn_row_end_{};
};

// The pause at 18 ticks a second, cut to hundredths.
float pause_seconds() {
    return to_single(std::floor(player().pause_ticks / double{0.18f} + double{0.1f}) / 100);
}

void draw_pause_line() {
    set_text_colour(settings_colour);
    print_text(player().screen_texts[pause_text]);
    print_number(pause_seconds());
    print_text("    ", true);
}

// Text 20 is a label followed by a 3-character word for off and a 4-character word for on.
// A text too short for that shows whatever part of it those positions still cover.
void draw_free_running_line() {
    const std::string& text = player().screen_texts[free_running_text];
    long length = static_cast<long>(text.size());
    long f = player().free_running;
    print_text(text_part(text, 1, length - option_words_length));
    print_text(text_part(text, length - 6 + 3 * f, f + 3));
    print_text(" ", true);
}

// With more than 11 records the help would run past the last row and scroll the table away:
// the layout stops at row 25, and its last line there takes no line break.
void draw_help_lines() {
    set_text_colour(help_colour);
    for (int i = 0; i < help_line_count; ++i) {
        int row = player().effect_count + 5 + i;
        if (row > screen_rows) return;
        print_text(player().screen_texts[first_help_text + i], row < screen_rows);
    }
}

void draw_settings(RecordTable& table) {
    move_cursor(2, 1);
    for (int16_t r = 1; r <= player().effect_count; ++r) table.draw_row(r);
    set_text_colour(heading_colour);
    tab_to(24);
    print_text(player().screen_texts[table_foot_text], true);
    draw_pause_line();
    draw_free_running_line();
    draw_help_lines();
}

void open_settings_screen() {
    set_mode(ScreenMode::text_80x25);
    set_text_size(80, 25);
    clear_screen();
    set_text_colour(heading_colour);
    print_text(player().screen_texts[heading_text], true);
    set_text_colour(table_colour);
    player().selected_row = 1;
    player().selected_column = 1;
}

void move_highlight(const std::string& k) {
    int left = k == left_arrow;
    int right = k == right_arrow;
    int up = k == up_arrow;
    int down = k == down_arrow;
    player().selected_column = static_cast<int16_t>(
        (player().selected_column - left + right + column_count) % column_count);
    if (!has_records()) return;
    player().selected_row = static_cast<int16_t>(
        (player().selected_row - up + down + player().effect_count - 1) % player().effect_count +
        1);
}

// Polls without pause, moving the highlight with the arrows, until a key comes.
std::string wait_for_settings_key() {
    std::string k;
    do {
        k = poll_key();
        move_highlight(k);
    } while (k.empty());
    return k;
}

// The highlight never rests on the iteration cells of a record without iteration count. When no
// record has one, it steps over both iteration columns the way it was going: column 3 is only
// reached going right from 2, column 4 only going left from 0.
void apply_skip_rule() {
    if (player().selected_column < 3) return;
    if (!any_record_has_iterations()) {
        player().selected_column = player().selected_column == 3 ? 0 : 2;
        return;
    }
    while (player().effect_table[player().selected_row].iter_min == no_iterations)
        player().selected_row =
            static_cast<int16_t>(player().selected_row % player().effect_count + 1);
}

void change_pause(const std::string& k) {
    int d = k == "/" ? -1 : k == "*" ? 1 : 0;
    int pause = player().pause_ticks + d;
    if (pause >= 0 && pause <= max_pause_ticks) player().pause_ticks = static_cast<int16_t>(pause);
}

void change_bounded(int16_t& field, int e, int highest) {
    int v = field + e;
    if (v >= 0 && v <= highest) field = static_cast<int16_t>(v);
}

// A change that would leave its bounds is ignored; the iteration span also stays within 16 bits.
void change_value(const std::string& k) {
    int e = k == "-" ? -1 : k == "+" ? 1 : 0;
    if (e == 0 || !has_records()) return;
    EffectRecord& record = player().effect_table[player().selected_row];
    switch (player().selected_column) {
        case 0:
            // A table whose weights outgrow the weighted list would not load again once saved.
            if (e > 0 && record.weight >= 0 && positive_weight_sum() >= weighted_list_size) break;
            change_bounded(record.weight, e, max_weight);
            break;
        case 1:
            change_bounded(record.clear_before, e, max_chance);
            break;
        case 2:
            change_bounded(record.clear_after, e, max_chance);
            break;
        case 3: {
            int v = record.iter_min + e;
            int w = record.iter_span - e;
            if (v >= 0 && w >= 0) {
                record.iter_min = static_cast<int16_t>(v);
                record.iter_span = static_cast<int16_t>(w);
            }
            break;
        }
        case 4: {
            int v = record.iter_span + e;
            if (v >= 0 && v <= INT16_MAX && record.iter_min + v <= record.iter_cap)
                record.iter_span = static_cast<int16_t>(v);
            break;
        }
        default:
            break;
    }
}

}  // namespace

std::string format_field5(float x) {
    if (x == -1) return std::string(field_width, ' ');
    long whole = round_even(x);
    std::string text = (whole < 0 ? "-" : " ") + std::to_string(std::labs(whole));
    if (text.size() < static_cast<size_t>(field_width)) text.resize(field_width, ' ');
    return text;
}

SettingsChoice run_settings_screen() {
    open_settings_screen();
    RecordTable table;
    for (;;) {
        draw_settings(table);
        std::string k = wait_for_settings_key();
        apply_skip_rule();
        if (k == " ") player().free_running = static_cast<int16_t>(1 - player().free_running);
        if (k == "S" || k == "s") save_configuration();
        if (k == enter_key) {
            build_weighted_list();
            set_mode(ScreenMode::graphics_320x200);
            return SettingsChoice::back_to_effects;
        }
        if (k == esc_key) return SettingsChoice::end_program;
        change_pause(k);
        change_value(k);
    }
}
