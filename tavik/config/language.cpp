/*
 * Reads the text file named by the program's argument strictly in order: heading items are
 * dropped, then come a name and a description per effect, then the screen texts. The effect count
 * must already be set, because it decides where the screen texts begin.
 */
#include "tavik/config/language.h"

#include <cstddef>

#include "platform/file_channels.h"
#include "platform/program.h"
#include "tavik/state/player_state.h"

namespace {

constexpr int language_channel = 1;
constexpr int heading_items = 3;

std::string read_text() {
    std::string text;
    read_item(language_channel, text);
    return text;
}

// Cut to the field's length or padded with blanks on the right.
std::string fitted(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

}  // namespace

void load_language_file() {
    open_text_file(command_argument(), language_channel, FileMode::reading);
    for (int i = 1; i <= heading_items; ++i) read_text();
    // Effect records count from 1; entry 0 stays untouched.
    for (int k = 1; k <= player().effect_count; ++k) {
        player().effect_table[k].name = fitted(read_text(), effect_name_width);
        player().effect_table[k].description = fitted(read_text(), effect_description_width);
    }
    for (std::string& text : player().screen_texts) text = read_text();
    close_file(language_channel);
}
