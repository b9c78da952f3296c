#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/changes.h"
#include "platform/cp866.h"
#include "platform/font.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace {

constexpr int significant_digits = 7;

bool in_text_mode() { return machine.mode == ScreenMode::text_80x25; }

// Foreground in the low nibble, blink (bit 4 of the colour) as bit 7, background 0.
uint8_t text_attribute() {
    int colour = machine.text_colour;
    return static_cast<uint8_t>((colour & 0x0F) | ((colour & 0x10) << 3));
}

// The whole cell is written, foreground and background, as the BIOS writes a character.
void draw_character(int row, int column, uint8_t character) {
    auto foreground = static_cast<uint8_t>(machine.text_colour & machine.colour_mask);
    int left = (column - 1) * glyph_width;
    int top = (row - 1) * machine.glyph_height;
    draw_glyph(&machine.pixels[top * machine.width + left], machine.width, character,
               machine.glyph_height, foreground, 0);
}

// Moves every row up by one and blanks the last, in the grid and in the framebuffer.
void scroll_up() {
    int columns = machine.text_columns;
    auto grid = machine.text.begin();
    std::copy(grid + columns, grid + columns * machine.text_rows, grid);
    uint8_t blank_attribute = in_text_mode() ? 0x07 : 0x00;
    std::fill(grid + columns * (machine.text_rows - 1), grid + columns * machine.text_rows,
              TextCell{' ', blank_attribute});
    mark_all_rows();
    if (in_text_mode()) return;
    int row_bytes = machine.width * machine.glyph_height;
    auto pixels = machine.pixels.begin();
    int screen_bytes = machine.width * machine.height;
    std::copy(pixels + row_bytes, pixels + screen_bytes, pixels);
    std::fill(pixels + screen_bytes - row_bytes, pixels + screen_bytes, 0);
}

void line_break() {
    machine.cursor_column = 1;
    if (machine.cursor_row < machine.text_rows)
        ++machine.cursor_row;
    else
        scroll_up();
}

// A character after the last column wraps to the next row first, so the cursor may wait one
// column past the grid but nothing is written outside it.
void put_character(uint8_t character) {
    if (machine.cursor_column > machine.text_columns) line_break();
    TextCell& cell = text_cell(machine.cursor_row, machine.cursor_column);
    cell = TextCell{character, text_attribute()};
    int top = (machine.cursor_row - 1) * machine.glyph_height;
    mark_rows(top, top + machine.glyph_height);
    if (!in_text_mode()) draw_character(machine.cursor_row, machine.cursor_column, character);
    ++machine.cursor_column;
}

void put_text(std::string_view text) {
    for (char c : text) put_character(static_cast<uint8_t>(c));
}

// The digits and decimal exponent of |n| rounded to 7 significant digits, trailing zeros
// removed: 0.05 gives "5" and -2.
void significant_form(float n, std::string& digits, int& exponent) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant_digits - 1, std::fabs(double{n}));
    std::string text = buffer;  // d.dddddde+XX
    digits = text.substr(0, 1) + text.substr(2, significant_digits - 1);
    exponent = std::stoi(text.substr(text.find('e') + 1));
    digits.erase(digits.find_last_not_of('0') + 1);
}

// Fixed notation when it needs no more than 7 digits (leading zeros after the point included),
// as BASIC prints a single; otherwise the exponent form "1.234568E+07".
std::string number_body(float n) {
    if (n == 0) return "0";
    std::string digits;
    int exponent = 0;
    significant_form(n, digits, exponent);
    int count = static_cast<int>(digits.size());
    if (exponent >= 0 && exponent < significant_digits) {
        if (count <= exponent + 1) return digits + std::string(exponent + 1 - count, '0');
        return digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    }
    if (exponent < 0 && -exponent - 1 + count <= significant_digits)
        return "." + std::string(-exponent - 1, '0') + digits;
    std::string mantissa = count == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
    char exponent_text[8];
    std::snprintf(exponent_text, sizeof exponent_text, "E%+03d", exponent);
    return mantissa + exponent_text;
}

}  // namespace

void set_text_colour(int colour) { machine.text_colour = colour; }

void move_cursor(int row, int column) {
    if (row < 1 || row > machine.text_rows || column < 1 || column > machine.text_columns)
        error_stop(PlatformError::illegal_function_call, "move_cursor");
    machine.cursor_row = row;
    machine.cursor_column = column;
}

void print_text(std::string_view text, bool with_line_break) {
    put_text(text);
    if (with_line_break) line_break();
    note_drawing();
}

void print_number(float n) {
    if (!std::isfinite(n)) error_stop(PlatformError::illegal_function_call, "print_number");
    print_text((n < 0 ? "-" : " ") + number_body(n) + " ");
}

void tab_to(int column) {
    if (column < 1 || column > machine.text_columns)
        error_stop(PlatformError::illegal_function_call, "tab_to");
    if (machine.cursor_column > column) line_break();
    while (machine.cursor_column < column) put_character(' ');
    note_drawing();
}

std::vector<std::string> text_grid_lines() {
    std::vector<std::string> lines;
    for (int row = 1; row <= machine.text_rows; ++row) {
        std::string bytes;
        for (int column = 1; column <= machine.text_columns; ++column) {
            uint8_t character = text_cell(row, column).character;
            bytes += character == 0 ? ' ' : static_cast<char>(character);
        }
        bytes.erase(bytes.find_last_not_of(' ') + 1);
        lines.push_back(cp866_to_utf8(bytes));
    }
    return lines;
}
