// Text files on numbered channels, read item by item as the PC's BASIC reads them.
// Names resolve as DOS resolves them: an exact match first, then case-insensitively.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class FileMode { reading, writing };

// Writing replaces the file: the new text goes to a file beside it that close_file renames
// into place, so an interrupted save leaves the old file whole.
void open_text_file(std::string_view name, int channel, FileMode mode);
void close_file(int channel);
// Closes every channel without replacing any file, as the end of a program does.
void close_all_files();

// Blanks before an item are skipped; a number ends at a comma, blank or line end.
void read_item(int channel, float& number);
// A text ends at a comma or line end and loses trailing blanks; a text starting with a double
// quote runs to the next one. An empty line is an empty item.
void read_item(int channel, std::string& text);
// A line end is CR LF.
void write_text(int channel, std::string_view text, bool line_end);

// Where the last item read on a channel came from, for error reports: "tavik.cfg, item 7".
std::string last_item_place(int channel);

// The entry of folder that is named entry, as DOS finds it: the exact name when it exists, else
// the first (in sorted order) that differs only in case; nothing when there is neither.
std::optional<std::string> find_dos_entry(const std::string& folder, std::string_view entry);
// Whether path names a folder (or a link to one).
bool is_folder(const std::string& path);
