// Text files on numbered channels, read item by item as the PC's BASIC reads them.
// Names resolve as DOS resolves them: an exact match first, then case-insensitively.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class FileMode { reading, writing };

// Writing replaces the file as an OutputFile (below): the new text goes to a file beside it that
// close_file renames into place, so an interrupted save leaves the old file whole. A read-only
// file, a folder or a device is refused with "Path not found".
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
// The existing file that reading name would open, resolved as DOS resolves it; nothing when
// there is none.
std::optional<std::string> find_dos_path(std::string_view name);

// A file written whole or not at all: the bytes go to a new file beside the target, renamed onto
// it when complete, so a failure leaves the target as it was. A symbolic link is followed: the
// file it names is replaced and the link stays. The new file takes the replaced file's mode and,
// where the process may, its owner; a new one follows the umask.
struct OutputFile {
    int fd = -1;            // the temporary file, open for writing
    std::string temp_path;  // ".NAME.XXXXXX" beside the target
    std::string target_path;
};
// 0 when path can take an output: a regular file that may be written, or none in an existing
// folder. Else the reason as an errno value: EISDIR, EINVAL (a device, a FIFO, a socket), EACCES
// (read-only: no write permission, which counts for root too), ENOENT (no such folder).
int output_path_problem(const std::string& path);
// Checks path as output_path_problem does and creates the temporary file; 0 or an errno value.
int create_output_file(const std::string& path, OutputFile& file);
// Writes all of bytes to the temporary file; 0 or an errno value.
int write_output_bytes(OutputFile& file, std::string_view bytes);
// Syncs and closes the temporary file and renames it onto the target; 0 or an errno value, the
// temporary file removed then.
int commit_output_file(OutputFile& file);
// Closes and removes the temporary file; the target stays as it was.
void discard_output_file(OutputFile& file);
