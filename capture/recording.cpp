// Frames are written one behind: a frame's delay is known only when a different picture follows
// it, and a tick whose picture equals the previous one lengthens the previous frame instead.
#include "capture/recording.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "capture/colour_tables.h"
#include "capture/frame_image.h"
#include "capture/gif_file.h"
#include "capture/gif_lzw.h"
#include "capture/write_error.h"
#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/output_file.h"
#include "platform/picture.h"
#include "platform/ticks.h"
#include "platform/utf8.h"

namespace {

constexpr int max_delay_cs = 0xFFFF;  // the GIF delay field

struct Frame {
    IndexedPicture picture;  // the screen at the mode's own resolution
    FrameImage image;        // what is written for it, at the written size
    ChangedBytes rows;       // where its bytes differ from the canvas it is drawn over
    int64_t start_tick = 0;
};

struct Recorder {
    std::string path;
    OutputFile file;  // the temporary file beside the target, renamed onto it when complete
    std::optional<GifFile> gif;  // open while the file is
    bool failed = false;
    int error = 0;               // why it failed: an errno value
    IndexedPicture shown;        // the last frame written: what a viewer's canvas holds
    Frame pending;               // the current frame, written when a different one follows it
    RowIndices pending_indices;  // those of the pending frame's picture
    FrameImage change;           // the screen's change at its own resolution, before stretching
    ChangeCursor taken;          // the record of changes as the screen was last taken
    IndexedPicture text_screen;  // the text mode drawn, while it shows
    std::array<uint32_t, 256> screen_colours{};  // the palette's colours, while graphics show
    int64_t last_tick = 0;
    int64_t given_cs = 0;
    GlobalColours global;  // the first frame's colours, the global colour table
    int screen_width = 0;
    int screen_height = 0;
};

Recorder recorder;
RecordSettings requested;

// The recording cannot go on; error says why (0: an I/O error).
void fail(int error) {
    if (recorder.failed) return;
    recorder.failed = true;
    recorder.error = error != 0 ? error : EIO;
}

bool four_three() { return requested.size == RecordSize::four_three; }

int written_width(const PictureView& picture) {
    return four_three() ? four_three_width : picture.width;
}
int written_height(const PictureView& picture) {
    return four_three() ? four_three_height : picture.height;
}

// The screen as it shows now: the graphics modes straight from the machine, without a copy.
PictureView screen_view() {
    if (machine.mode == ScreenMode::text_80x25) {
        take_screen_picture(recorder.text_screen);
        return view_of(recorder.text_screen);
    }
    int count = machine.colour_mask + 1;
    for (int index = 0; index < count; ++index) recorder.screen_colours[index] = palette_rgb(index);
    return {machine.width, machine.height, machine.pixels.data(), count,
            recorder.screen_colours.data()};
}

// recorder.change, taken at the screen's own resolution, as the GIF holds it. An unchanged
// picture still needs an image to carry its delay: one pixel that keeps the canvas.
void write_change_as(const PictureView& screen, FrameImage& image) {
    bool stretched =
        four_three() && (screen.width != four_three_width || screen.height != four_three_height);
    if (stretched && recorder.change.rect.width > 0)
        stretch_image(recorder.change, screen.width, screen.height, image);
    else
        std::swap(image, recorder.change);
    if (image.rect.width == 0) image = {{0, 0, 1, 1}, 0, {}, {}};
}

// The image that draws the screen over the canvas a viewer holds. The change is looked for at
// the screen's own resolution, where it has the fewest pixels, unless a mode switch at 4:3 made
// the sizes differ: then the whole frame is written, the pixels that keep their colour in the
// pictures as the frame shows them marked.
void take_image_over(const IndexedPicture& canvas, const PictureView& screen, FrameImage& image) {
    PictureView before = view_of(canvas);
    if (before.width == 0 || written_width(before) != written_width(screen) ||
        written_height(before) != written_height(screen)) {
        take_whole(screen, recorder.change);
    } else if (same_size(before, screen)) {
        take_changes(before, screen, recorder.change);
    } else {
        IndexedPicture native, stretched_before, stretched_after;
        copy_picture(screen, {}, native);
        stretch_to_four_three(canvas, stretched_before);
        stretch_to_four_three(native, stretched_after);
        take_changes(view_of(stretched_before), view_of(stretched_after), image, true);
        return;
    }
    write_change_as(screen, image);
}

// A picture's colours as the entries of a table: a power of two of them, 2 at least, unused
// ones black.
std::vector<uint32_t> table_entries(const IndexedPicture& picture) {
    std::vector<uint32_t> entries(
        std::bit_ceil(static_cast<unsigned>(std::max(picture.colour_count, 2))), 0);
    std::copy(picture.colours.begin(), picture.colours.begin() + picture.colour_count,
              entries.begin());
    return entries;
}

// The file's first failed write stops the recording.
void check_file() {
    if (int error = recorder.gif->error()) fail(error);
}

void put_image(const Frame& frame, const ImageTable& table) {
    const FrameImage& image = frame.image;
    GifFile& gif = *recorder.gif;
    gif.put_image(image.rect, table.own ? std::span<const uint32_t>(table.entries)
                                        : std::span<const uint32_t>());
    const PixelRect& rect = image.rect;
    bool put = image.transparent == no_transparent_index
                   ? put_lzw_image(gif, image.pixels, image.transparent)
                   : put_lzw_changes(gif, static_cast<size_t>(rect.width) * rect.height,
                                     image.changed, image.transparent);
    if (!put) fail(gif.error() != 0 ? gif.error() : errno);
}

// Writes the pending frame, shown until tick `end_tick`. With clear_after, a smaller follower
// would leave part of this frame on the canvas, so the frame is written whole and cleared after.
void write_pending(int64_t end_tick, bool clear_after) {
    Frame& frame = recorder.pending;
    PictureView picture = view_of(frame.picture);
    if (clear_after) {
        take_whole(picture, recorder.change);
        write_change_as(picture, frame.image);
    }
    ImageTable table = fit_to_table(recorder.global, frame.picture.colours.data(),
                                    frame.picture.colour_count, frame.image);
    int64_t delay_cs = hundredths_from_ticks(end_tick) - recorder.given_cs;
    recorder.given_cs += delay_cs;
    while (!recorder.failed) {
        int piece = static_cast<int>(std::min<int64_t>(delay_cs, max_delay_cs));
        delay_cs -= piece;
        bool last_piece = delay_cs == 0;
        recorder.gif->put_control(
            piece, last_piece && clear_after ? GifDisposal::background : GifDisposal::keep,
            frame.image.transparent);
        put_image(frame, table);
        if (last_piece) break;
    }
    recorder.screen_width = std::max(recorder.screen_width, written_width(picture));
    recorder.screen_height = std::max(recorder.screen_height, written_height(picture));
    // The frame's picture becomes the canvas; the one it replaces is left to the caller, who
    // brings it up to the next screen.
    if (clear_after)
        recorder.shown = {};
    else
        std::swap(recorder.shown, frame.picture);
}

ChangedBytes hull(ChangedBytes a, ChangedBytes b) {
    if (a.first == a.end) return b;
    if (b.first == b.end) return a;
    return {std::min(a.first, b.first), std::max(a.end, b.end), std::min(a.left, b.left),
            std::max(a.right, b.right)};
}

// The screen follows the pending frame from tick `tick` when it shows another picture. The
// change from the pending picture is what the screen's frame draws once the pending one is
// written; a pending frame that started at `tick` is never shown, and the screen is drawn over
// the canvas before it instead.
void take_screen(int64_t tick) {
    if (!anything_changed(recorder.taken)) return;
    PictureView screen = screen_view();
    Frame& pending = recorder.pending;
    PictureView before = view_of(pending.picture);
    bool resized = !same_size(before, screen);
    ChangedBytes rows = {0, screen.height};
    if (!resized) {
        rows = take_changes(before, screen, recorder.change, false,
                            {&recorder.pending_indices, &recorder.taken});
        // Rows whose bytes changed but not their colours stay as they were in the pending
        // picture, so the next look must compare them again.
        if (recorder.change.rect.width == 0) {
            if (rows.first == rows.end) end_look(recorder.taken);
            return;
        }
    }
    bool shown = pending.start_tick < tick;
    bool clear_after = shown && (written_width(screen) < written_width(before) ||
                                 written_height(screen) < written_height(before));
    // The rows of the pending frame's picture that the screen's replace: once the frame is
    // written, that picture is the canvas from before it.
    ChangedBytes taken = shown && !clear_after && !resized ? hull(rows, pending.rows) : rows;
    if (shown) write_pending(tick, clear_after);
    if (shown && !clear_after && !resized)
        write_change_as(screen, pending.image);
    else
        take_image_over(recorder.shown, screen, pending.image);
    copy_picture(screen, taken, pending.picture);
    recorder.pending_indices.forget(taken, screen.height);
    pending.rows = shown ? rows : hull(pending.rows, rows);
    if (resized) pending.rows = {0, screen.height};
    pending.start_tick = tick;
    end_look(recorder.taken);
}

// The logical screen is written as the largest mode and set to the largest frame at the end.
// The screen now is the first frame, shown from tick start_tick.
void open_recording(const std::string& path, int64_t start_tick) {
    recorder = Recorder{};
    recorder.path = path;
    recorder.last_tick = start_tick;
    recorder.given_cs = hundredths_from_ticks(start_tick);
    if (int error = create_output_file(path, recorder.file)) {
        fail(error);
        return;
    }
    recorder.gif.emplace(recorder.file.fd);
    take_screen_picture(recorder.pending.picture);
    end_look(recorder.taken);
    recorder.pending.start_tick = start_tick;
    recorder.pending.rows = {0, recorder.pending.picture.height};
    recorder.pending_indices.forget(recorder.pending.rows, recorder.pending.picture.height);
    take_image_over(recorder.shown, view_of(recorder.pending.picture), recorder.pending.image);
    std::vector<uint32_t> global_entries = table_entries(recorder.pending.picture);
    recorder.global = GlobalColours(static_cast<int>(global_entries.size()));
    recorder.gif->put_screen(max_width, max_height,
                             global_entries);  // its room, settled at the end
    recorder.gif->put_loop_forever();
    check_file();
}

// Writes the settled global colour table over the room kept for it after the screen descriptor.
bool set_global_colours(int fd, const GlobalColours& global) {
    if (!global.settled()) return true;  // no image uses it: the first picture's colours stay
    std::vector<unsigned char> bytes;
    for (uint32_t rgb : global.entries())
        bytes.insert(bytes.end(),
                     {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                      static_cast<unsigned char>(rgb)});
    constexpr off_t table_offset = 13;  // the header's 6 bytes and the screen descriptor's 7
    return pwrite(fd, bytes.data(), bytes.size(), table_offset) ==
           static_cast<ssize_t>(bytes.size());
}

// Sets the logical screen size, bytes 6 to 9 of the file, little-endian.
bool set_screen_size(int fd, int width, int height) {
    const unsigned char size[4] = {
        static_cast<unsigned char>(width), static_cast<unsigned char>(width >> 8),
        static_cast<unsigned char>(height), static_cast<unsigned char>(height >> 8)};
    return pwrite(fd, size, sizeof size, 6) == static_cast<ssize_t>(sizeof size);
}

// The screen left behind is the frame for end_tick, held for one tick, and the file is
// completed; false when it could not be written.
bool complete_recording(int64_t end_tick) {
    if (!recorder.failed) {
        take_screen(end_tick);
        write_pending(std::max(end_tick, recorder.pending.start_tick) + 1, false);
    }
    if (recorder.gif) {
        recorder.gif->finish();
        check_file();
        recorder.gif.reset();
    }
    if (!recorder.failed &&
        (!set_screen_size(recorder.file.fd, recorder.screen_width, recorder.screen_height) ||
         !set_global_colours(recorder.file.fd, recorder.global)))
        fail(errno);
    // A failed recording leaves the target as it was: only the temporary file goes.
    if (!recorder.failed)
        if (int error = commit_output_file(recorder.file)) fail(error);
    discard_output_file(recorder.file);
    bool written = !recorder.failed;
    if (!written) note_capture_error(recorder.error);
    recorder = Recorder{};
    return written;
}

// A recording whose writes failed mid-run stops at once and says why: its temporary file goes,
// so the space it held is free for the end's other files, and the run goes on without it. The
// end reports it again, as a file that could not be written.
void give_up_recording() {
    recorder.gif.reset();
    discard_output_file(recorder.file);
    std::fprintf(stderr, "%s: cannot record %s: %s; the run goes on without it\n",
                 requested.program.c_str(), printable_text(recorder.path).c_str(),
                 std::strerror(recorder.error));
}

}  // namespace

void set_record_settings(RecordSettings settings) { requested = std::move(settings); }

void record_screen(int64_t now) {
    const std::string& path = requested.path;
    if (!path.empty() && recorder.path != path) {
        open_recording(path, 0);
        recorder.last_tick = now;
        if (recorder.failed) give_up_recording();
        return;
    }
    if (recorder.path.empty() || recorder.failed || now == recorder.last_tick) return;
    recorder.last_tick = now;
    take_screen(now);
    if (recorder.failed) give_up_recording();
}

bool finish_recording(int64_t end_tick) {
    const std::string& path = requested.path;
    if (path.empty() && recorder.path.empty()) return true;
    if (!path.empty() && recorder.path != path) open_recording(path, 0);
    return complete_recording(end_tick);
}

bool start_recording(const std::string& path, int64_t tick) {
    if (!recorder.path.empty() || !requested.path.empty()) return false;
    open_recording(path, tick);
    if (!recorder.failed) return true;
    note_capture_error(recorder.error);
    discard_recording();
    return false;
}

bool stop_recording(int64_t tick) { return !recorder.path.empty() && complete_recording(tick); }

const std::string& recording_path() { return recorder.path; }

void discard_recording() {
    discard_output_file(recorder.file);
    recorder = Recorder{};
}
