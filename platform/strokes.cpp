// Stroke strings: moves of the pen from the current point, drawn as solid lines.
#include <cstdint>
#include <string>

#include "platform/raster.h"
#include "platform/screen.h"

namespace {

// One unit of pen travel. Screen y grows downwards, so up is dy -1.
struct Direction {
    int dx;
    int dy;
};

// Leaves direction untouched for an unknown letter, which draw_strokes then refuses. E, F, G and H
// step both axes at once: E4 from (10, 10) ends at (14, 6).
bool move_direction(char letter, Direction& direction) {
    switch (letter) {
        case 'U':
            direction = {0, -1};
            return true;
        case 'D':
            direction = {0, 1};
            return true;
        case 'L':
            direction = {-1, 0};
            return true;
        case 'R':
            direction = {1, 0};
            return true;
        case 'E':
            direction = {1, -1};
            return true;
        case 'F':
            direction = {1, 1};
            return true;
        case 'G':
            direction = {-1, 1};
            return true;
        case 'H':
            direction = {-1, -1};
            return true;
        default:
            return false;
    }
}

// number() checks this after each digit, so value reaches at most 327679 before it is refused and
// cannot overflow an int.
constexpr int largest_count = 32767;

// Reads the string left to right; blanks and tabs count for nothing anywhere.
class StrokeReader {
public:
    explicit StrokeReader(std::string_view commands) : commands_(commands) {}

    // Skips blanks first, so a string ending in blanks counts as finished and a false result
    // leaves at_ on a letter, as next_letter needs.
    bool at_end() {
        skip_blanks();
        return at_ >= commands_.size();
    }
    char next_letter() {
        char c = commands_[at_++];
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    bool digit_follows() {
        skip_blanks();
        return at_ < commands_.size() && commands_[at_] >= '0' && commands_[at_] <= '9';
    }
    // Blanks may stand between digits, so "1 2" reads as 12. Without digits the result is 0, so
    // callers ask digit_follows first.
    int number() {
        int value = 0;
        while (digit_follows()) {
            value = value * 10 + (commands_[at_++] - '0');
            if (value > largest_count) refuse();
        }
        return value;
    }
    [[noreturn]] void refuse() const {
        error_stop(PlatformError::illegal_function_call,
                   "draw_strokes \"" + std::string(commands_) + "\"");
    }

private:
    void skip_blanks() {
        while (at_ < commands_.size() && (commands_[at_] == ' ' || commands_[at_] == '\t')) ++at_;
    }

    // A view, not a copy: the caller's text must outlive the reader.
    std::string_view commands_;
    size_t at_ = 0;
};

// With a colour mask of 0x0F, colours above 15 become 15 rather than wrapping: 17 gives 15, not 1.
void set_stroke_colour(int colour) {
    bool sixteen_colours = machine.colour_mask == 0x0F;
    machine.stroke_colour = sixteen_colours && colour > 15 ? 15 : colour;
}

}  // namespace

void draw_strokes(std::string_view commands) {
    require_graphics("draw_strokes");
    StrokeReader reader(commands);
    // Both flags last until the next move, even across a colour change: "BC5R3" still moves
    // without drawing.
    bool move_only = false, keep_point = false;
    while (!reader.at_end()) {
        char letter = reader.next_letter();
        Direction direction{};
        if (letter == 'B') {
            move_only = true;
        } else if (letter == 'N') {
            keep_point = true;
        } else if (letter == 'C') {
            if (!reader.digit_follows()) reader.refuse();
            set_stroke_colour(reader.number());
        } else if (move_direction(letter, direction)) {
            // A missing count means 1, but an explicit 0 stays 0: "c5u0" draws a line from the
            // point to itself, marking it in colour 5.
            int count = reader.digit_follows() ? reader.number() : 1;
            double x = machine.current_x, y = machine.current_y;
            double to_x = x + count * direction.dx, to_y = y + count * direction.dy;
            if (!move_only) draw_line(x, y, to_x, to_y, machine.stroke_colour);
            // N returns to the start of the move after drawing; with B as well, the move neither
            // draws nor shifts the point.
            machine.current_x = keep_point ? x : to_x;
            machine.current_y = keep_point ? y : to_y;
            move_only = keep_point = false;
        } else {
            reader.refuse();
        }
    }
    // A prefix must be followed by a move.
    if (move_only || keep_point) reader.refuse();
    note_drawing();
}
