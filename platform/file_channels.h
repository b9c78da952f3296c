// Text files on numbered channels, read item by item as the PC's BASIC reads them. Names resolve
// as DOS resolves them (dos_names.h); a failure is an error stop, as the PC's BASIC stops.
#pragma once

#include <functional>
#include <string>
#include <string_view>

enum class FileMode { reading, writing };

// Writing replaces the file as an OutputFile (output_file.h): the new text goes to a file beside
// it that close_file renames into place, so an interrupted save leaves the old file whole. A
// read-only file, a folder or a device is refused with "Path not found".
void open_text_file(std::string_view name, int channel, FileMode mode);
// Closing a channel open for writing puts its file in place and then calls the file-replaced
// hook with the path replaced.
void close_file(int channel);
// Closes every channel without replacing any file, as the end of a program does.
void close_all_files();

// Called with the path of every file a close_file put in place, for a host that keeps files in
// storage of its own; set once at start (an empty hook: nobody is told).
void set_file_replaced_hook(std::function<void(const std::string&)> hook);

// Blanks before an item are skipped; a number ends at a comma, blank or line end.
void read_item(int channel, float& number);
// A text ends at a comma or line end and loses trailing blanks; a text starting with a double
// quote runs to the next one. An empty line is an empty item.
void read_item(int channel, std::string& text);
// A line end is CR LF.
void write_text(int channel, std::string_view text, bool line_end);

// Where the last item read on a channel came from, for error reports: "tavik.cfg, item 7".
std::string last_item_place(int channel);
// The last number item read on a channel as the file has it (its first 20 bytes), for error
// reports about its value: "32767.5", not the 32768 it rounds to.
std::string last_number_text(int channel);
