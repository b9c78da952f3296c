#include "platform/file_channels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/cp866.h"
#include "platform/dos_names.h"
#include "platform/output_file.h"
#include "platform/program.h"
#include "platform/utf8.h"

namespace {

constexpr int first_channel = 1;
constexpr int last_channel = 255;
constexpr char end_of_file_mark = 26;  // Ctrl-Z ends a DOS text file
constexpr size_t flush_threshold = 4096;
constexpr size_t shown_text_length = 20;  // of an item quoted in a report
// Far above any settings or language file: a larger input is a mistake, not a file to load.
constexpr off_t largest_input = 16 << 20;

struct Channel {
    bool open = false;
    FileMode mode = FileMode::reading;
    std::string name;         // as the program gave it, for reports
    int items = 0;            // items read so far
    std::string last_number;  // the text of the last number item read, as the file has it
    // Reading: the whole file and the place of the next byte.
    std::string data;
    size_t position = 0;
    // Writing: the temporary file beside the target and what waits to be written to it.
    OutputFile output;
    std::string pending;
};

std::array<Channel, last_channel + 1> channels;
std::function<void(const std::string&)> file_replaced_hook;

std::string with_reason(std::string_view name, std::string_view reason) {
    return std::string(name) + " (" + std::string(reason) + ")";
}

std::string with_reason(std::string_view name, int error) {
    return with_reason(name, std::strerror(error));
}

// --- Names ----------------------------------------------------------------------------------

// The file name names as DOS finds it (an existing file, or where a new one goes); stops with
// "File not found" for no name and "Path not found" when a folder on the way is missing. Reports
// name the file as shown.
DosPath resolve_name(std::string_view name, std::string_view shown) {
    DosPath found = find_dos_path(name);
    switch (found.status) {
        case DosPathStatus::empty_name:
            error_stop(PlatformError::file_not_found, shown);
        case DosPathStatus::folder_missing:
            error_stop(PlatformError::path_not_found, with_reason(shown, ENOENT));
        case DosPathStatus::not_a_folder:
            error_stop(PlatformError::path_not_found, with_reason(shown, ENOTDIR));
        case DosPathStatus::found:
        case DosPathStatus::file_missing:
            break;
    }
    return found;
}

// --- Channels -------------------------------------------------------------------------------

Channel& open_channel(int channel, FileMode mode) {
    if (channel < first_channel || channel > last_channel || !channels[channel].open)
        error_stop(PlatformError::illegal_function_call,
                   "channel " + std::to_string(channel) + " is not open");
    Channel& open = channels[channel];
    if (open.mode != mode)
        error_stop(
            PlatformError::illegal_function_call,
            open.name + " is not open for " + (mode == FileMode::reading ? "reading" : "writing"));
    return open;
}

// --- Reading --------------------------------------------------------------------------------

// A file saved as UTF-8 shows as CP866 bytes; any other file is taken byte for byte.
std::string as_cp866(std::string bytes) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    bool marked = bytes.starts_with(byte_order_mark);
    bool high = std::any_of(bytes.begin(), bytes.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!marked && !high) return bytes;
    std::string_view text = bytes;
    if (marked) text.remove_prefix(byte_order_mark.size());
    std::string converted;
    if (!utf8_to_cp866(text, converted)) return bytes;
    return converted;
}

[[noreturn]] void refuse_reading(std::string_view name, int fd, PlatformError error,
                                 std::string_view reason) {
    close(fd);
    error_stop(error, with_reason(name, reason));
}

// The whole of a regular file of at most largest_input bytes. Anything else is refused before
// a byte is read: a FIFO would block, a device such as /dev/zero never ends. O_NONBLOCK keeps
// the open of a FIFO from waiting for a writer.
std::string read_whole_file(std::string_view name, const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) error_stop(PlatformError::file_not_found, with_reason(name, errno));
    struct stat info {};
    if (fstat(fd, &info) != 0)
        refuse_reading(name, fd, PlatformError::file_not_found, std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        refuse_reading(name, fd, PlatformError::file_not_found, std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode))
        refuse_reading(name, fd, PlatformError::file_not_found, "not a regular file");
    const std::string too_large = "larger than " + std::to_string(largest_input >> 20) + " MiB";
    if (info.st_size > largest_input)
        refuse_reading(name, fd, PlatformError::out_of_memory, too_large);
    std::string bytes;
    char block[8192];
    for (;;) {
        ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) refuse_reading(name, fd, PlatformError::file_not_found, std::strerror(errno));
        if (got == 0) break;
        bytes.append(block, static_cast<size_t>(got));
        // A file that grows while it is read is held to the same bound.
        if (static_cast<off_t>(bytes.size()) > largest_input)
            refuse_reading(name, fd, PlatformError::out_of_memory, too_large);
    }
    close(fd);
    size_t mark = bytes.find(end_of_file_mark);
    if (mark != std::string::npos) bytes.erase(mark);
    return bytes;
}

void open_for_reading(std::string_view name, Channel& channel) {
    DosPath resolved = resolve_name(name, channel.name);
    if (resolved.status != DosPathStatus::found)
        error_stop(PlatformError::file_not_found, channel.name);
    channel.data = as_cp866(read_whole_file(channel.name, resolved.path));
    channel.position = 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }

bool at_end(const Channel& channel) { return channel.position >= channel.data.size(); }
char next_byte(const Channel& channel) { return channel.data[channel.position]; }

void skip_blanks(Channel& channel) {
    while (!at_end(channel) && is_blank(next_byte(channel))) ++channel.position;
}

// Consumes one comma or line end (CR LF, LF or CR) if one comes next.
void skip_separator(Channel& channel) {
    if (at_end(channel)) return;
    char c = next_byte(channel);
    if (c == ',' || c == '\n') {
        ++channel.position;
    } else if (c == '\r') {
        ++channel.position;
        if (!at_end(channel) && next_byte(channel) == '\n') ++channel.position;
    }
}

// Starts the next item: stops with "Input past end of file" when there is none.
void begin_item(Channel& channel) {
    if (at_end(channel)) error_stop(PlatformError::input_past_end, channel.name);
    ++channel.items;
}

// The bytes up to the next comma or line end (or, with blanks_end, blank), which stay unread.
std::string take_until_separator(Channel& channel, bool blanks_end) {
    size_t start = channel.position;
    while (!at_end(channel)) {
        char c = next_byte(channel);
        if (c == ',' || is_line_end(c) || (blanks_end && is_blank(c))) break;
        ++channel.position;
    }
    return channel.data.substr(start, channel.position - start);
}

// An item as a report shows it: the code page's letters as UTF-8, control bytes as they are,
// for the report to escape rather than show as the code page's glyphs.
std::string shown_item(std::string_view cp866) {
    std::string shown;
    for (char c : cp866) {
        auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80)
            shown += c;
        else
            append_utf8(shown, cp866_to_unicode(byte));
    }
    return shown;
}

// The item as shown in a report: its first bytes, with "..." saying it goes on.
std::string shown_start(std::string_view cp866) {
    if (cp866.size() <= shown_text_length) return shown_item(cp866);
    return shown_item(cp866.substr(0, shown_text_length)) + "...";
}

enum class NumberSyntax { good, not_a_number, out_of_range };

// The nearest float to a decimal text whose syntax was checked. A C++ library without from_chars
// for floats (the browser's) converts with strtof, which rounds to nearest as well.
NumberSyntax convert_number(const std::string& text, float& value) {
#if __cpp_lib_to_chars >= 201611L
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) return NumberSyntax::out_of_range;
    if (error != std::errc() || end != text.data() + text.size()) return NumberSyntax::not_a_number;
#else
    char* end = nullptr;
    errno = 0;
    value = std::strtof(text.c_str(), &end);
    if (errno == ERANGE) return NumberSyntax::out_of_range;
    if (end != text.c_str() + text.size()) return NumberSyntax::not_a_number;
#endif
    return NumberSyntax::good;
}

// Decimal: sign, digits with at most one point, then an exponent with E or D.
NumberSyntax parse_number(std::string_view text, float& value) {
    std::string normal(text);
    if (normal.starts_with('+')) normal.erase(0, 1);
    size_t at = normal.starts_with('-') ? 1 : 0;
    size_t digits = 0;
    bool point = false;
    for (; at < normal.size(); ++at) {
        char c = normal[at];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0) return NumberSyntax::not_a_number;
    if (at < normal.size()) {
        char& marker = normal[at];
        if (marker != 'E' && marker != 'e' && marker != 'D' && marker != 'd')
            return NumberSyntax::not_a_number;
        marker = 'e';
        size_t exponent = at + 1;
        if (exponent < normal.size() && (normal[exponent] == '+' || normal[exponent] == '-'))
            ++exponent;
        if (exponent == normal.size()) return NumberSyntax::not_a_number;
        for (size_t i = exponent; i < normal.size(); ++i)
            if (normal[i] < '0' || normal[i] > '9') return NumberSyntax::not_a_number;
    }
    return convert_number(normal, value);
}

// --- Writing --------------------------------------------------------------------------------

// Ends a failed save: the temporary file goes, the target stays as it was.
[[noreturn]] void fail_writing(Channel& channel, int error) {
    discard_output_file(channel.output);
    channel.open = false;
    channel.pending.clear();
    // A file that reaches the size limit (ulimit -f) has no more room, as on a full disk.
    bool no_room = error == ENOSPC || error == EDQUOT || error == EFBIG;
    PlatformError stop = no_room ? PlatformError::disk_full : PlatformError::path_not_found;
    error_stop(stop, with_reason(channel.name, error));
}

void flush_pending(Channel& channel) {
    if (int error = write_output_bytes(channel.output, channel.pending))
        fail_writing(channel, error);
    channel.pending.clear();
}

void open_for_writing(std::string_view name, Channel& channel) {
    DosPath resolved = resolve_name(name, channel.name);
    int error = create_output_file(resolved.path, channel.output);
    if (error != 0) error_stop(PlatformError::path_not_found, with_reason(channel.name, error));
}

void close_writing(Channel& channel) {
    flush_pending(channel);
    std::string target = channel.output.target_path;
    if (int error = commit_output_file(channel.output)) fail_writing(channel, error);
    if (file_replaced_hook) file_replaced_hook(target);
}

void drop_channel(Channel& channel) {
    if (channel.mode == FileMode::writing) discard_output_file(channel.output);
    channel.open = false;
    channel.data.clear();
    channel.pending.clear();
}

}  // namespace

void open_text_file(std::string_view name, int channel, FileMode mode) {
    if (channel < first_channel || channel > last_channel)
        error_stop(PlatformError::illegal_function_call,
                   "channel " + std::to_string(channel) + " does not exist");
    Channel& chosen = channels[channel];
    if (chosen.open)
        error_stop(PlatformError::illegal_function_call,
                   "channel " + std::to_string(channel) + " is already open");
    chosen = Channel{};
    chosen.name = typed_name(name);
    if (mode == FileMode::reading)
        open_for_reading(name, chosen);
    else
        open_for_writing(name, chosen);
    chosen.open = true;
    chosen.mode = mode;
}

void close_file(int channel) {
    if (channel < first_channel || channel > last_channel || !channels[channel].open) return;
    Channel& chosen = channels[channel];
    if (chosen.mode == FileMode::writing) close_writing(chosen);
    drop_channel(chosen);
}

void set_file_replaced_hook(std::function<void(const std::string&)> hook) {
    file_replaced_hook = std::move(hook);
}

void close_all_files() {
    for (Channel& channel : channels)
        if (channel.open) drop_channel(channel);
}

void read_item(int channel, float& number) {
    Channel& from = open_channel(channel, FileMode::reading);
    while (!at_end(from) && (is_blank(next_byte(from)) || is_line_end(next_byte(from))))
        ++from.position;
    begin_item(from);
    std::string text = take_until_separator(from, true);
    from.last_number = text;
    skip_blanks(from);
    skip_separator(from);
    if (text.empty()) {
        number = 0;
        return;
    }
    float value = 0;
    NumberSyntax syntax = parse_number(text, value);
    if (syntax != NumberSyntax::good)
        error_stop(PlatformError::illegal_function_call,
                   last_item_place(channel) +
                       (syntax == NumberSyntax::out_of_range ? ": number out of range: "
                                                             : ": not a number: ") +
                       shown_start(text));
    number = value;
}

void read_item(int channel, std::string& text) {
    Channel& from = open_channel(channel, FileMode::reading);
    skip_blanks(from);
    begin_item(from);
    if (next_byte(from) == '"') {
        size_t start = from.position + 1;
        size_t quote = from.data.find('"', start);
        if (quote == std::string::npos) quote = from.data.size();
        text = from.data.substr(start, quote - start);
        from.position = std::min(quote + 1, from.data.size());
        take_until_separator(from, false);
    } else {
        text = take_until_separator(from, false);
        while (!text.empty() && is_blank(text.back())) text.pop_back();
    }
    skip_separator(from);
}

void write_text(int channel, std::string_view text, bool line_end) {
    Channel& to = open_channel(channel, FileMode::writing);
    to.pending += text;
    if (line_end) to.pending += "\r\n";
    if (to.pending.size() >= flush_threshold) flush_pending(to);
}

std::string last_number_text(int channel) {
    if (channel < first_channel || channel > last_channel) return "";
    return shown_start(channels[channel].last_number);
}

std::string last_item_place(int channel) {
    if (channel < first_channel || channel > last_channel) return "";
    const Channel& from = channels[channel];
    return from.name + ", item " + std::to_string(from.items);
}
