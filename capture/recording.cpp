// Frames are written one behind: a frame's delay is known only when a different picture follows
// it, and a tick whose picture equals the previous one lengthens the previous frame instead.
#include "capture/recording.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "capture/gif_lzw.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/picture.h"

namespace {

constexpr int max_delay_cs = 0xFFFF;  // the GIF delay field

struct Frame {
    IndexedPicture picture;    // the screen at the mode's own resolution
    IndexedPicture stretched;  // with 4:3 frames, the picture stretched: what is written
    int64_t start_tick = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Recorder {
    std::string path;
    OutputFile file;  // the temporary file beside the target, renamed onto it when complete
    GifFileType* gif = nullptr;
    bool failed = false;
    std::vector<uint8_t> image;  // the pixels of the image being written
    Frame shown;                 // the last frame written: what a viewer's canvas holds
    Frame pending;               // the current frame, written when a different one follows it
    Frame next;                  // the screen just taken
    int64_t last_tick = 0;
    int64_t given_cs = 0;
    Frame first;  // its colours are the global colour table
    int screen_width = 0;
    int screen_height = 0;
};

Recorder recorder;

// Centiseconds from the start to the start of tick `tick`, rounded down, at the exact tick rate.
int64_t centiseconds_at(int64_t tick) { return tick * 100 * 65536 / 1193182; }

bool four_three() { return host_options().record_size == RecordSize::four_three; }

// The picture of the frame as the GIF holds it.
const IndexedPicture& written(const Frame& frame) {
    return four_three() ? frame.stretched : frame.picture;
}

bool same_colours(const IndexedPicture& a, const IndexedPicture& b) {
    return a.colour_count == b.colour_count &&
           std::equal(a.colours.begin(), a.colours.begin() + a.colour_count, b.colours.begin());
}

bool same_size(const IndexedPicture& a, const IndexedPicture& b) {
    return a.width == b.width && a.height == b.height;
}

// Whether the 8 pixels at a and b hold the same indices.
bool same_eight(const uint8_t* a, const uint8_t* b) {
    uint64_t left = 0, right = 0;
    std::memcpy(&left, a, 8);
    std::memcpy(&right, b, 8);
    return left == right;
}

// One row of a frame beside the same row of an earlier one: which pixels show another colour.
// Under one table equal indices are equal colours, so they are skipped eight at a time.
struct RowPair {
    const uint8_t* before;
    const uint8_t* after;
    const std::array<uint32_t, 256>& before_colours;
    const std::array<uint32_t, 256>& after_colours;
    bool same_table;

    bool differs(int x) const {
        return (!same_table || before[x] != after[x]) &&
               before_colours[before[x]] != after_colours[after[x]];
    }
    // The first pixel from x on, before end, that differs; end when none does.
    int next_change(int x, int end) const {
        for (;;) {
            if (same_table)
                while (x + 8 <= end && same_eight(before + x, after + x)) x += 8;
            if (x == end || differs(x)) return x;
            ++x;
        }
    }
    // One past the last pixel before end, from begin on, that differs; begin when none does.
    int last_change_end(int begin, int end) const {
        for (;;) {
            if (same_table)
                while (end - 8 >= begin && same_eight(before + end - 8, after + end - 8)) end -= 8;
            if (end == begin || differs(end - 1)) return end;
            --end;
        }
    }
};

RowPair row_pair(const IndexedPicture& before, const IndexedPicture& after, size_t row_start,
                 bool same_table) {
    return {&before.pixels[row_start], &after.pixels[row_start], before.colours, after.colours,
            same_table};
}

// The columns of one row whose colour differs, or an empty range.
std::pair<int, int> changed_columns(const IndexedPicture& before, const IndexedPicture& after,
                                    size_t row_start, bool same_table) {
    int width = after.width;
    RowPair row = row_pair(before, after, row_start, same_table);
    if (same_table && std::memcmp(row.before, row.after, static_cast<size_t>(width)) == 0)
        return {0, 0};
    int first = row.next_change(0, width);
    if (first == width) return {0, 0};
    return {first, row.last_change_end(first, width)};
}

// The bounding rectangle of the pixels whose colour changed; all of `after` when the size did.
Rect changed_rect(const IndexedPicture& before, const IndexedPicture& after) {
    int width = after.width;
    int height = after.height;
    if (!same_size(before, after)) return {0, 0, width, height};
    bool same_table = same_colours(before, after);
    int left = width, right = 0, top = height, bottom = 0;
    for (int y = 0; y < height; ++y) {
        auto [first, last] =
            changed_columns(before, after, static_cast<size_t>(y) * width, same_table);
        if (first == last) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (bottom == 0) return {};
    return {left, top, right - left, bottom - top};
}

// Whether two frames show the same picture: equal indices under equal tables settle it at
// once; otherwise pixel by pixel, as two indices may hold one colour.
bool same_picture(const IndexedPicture& a, const IndexedPicture& b) {
    if (same_size(a, b) && same_colours(a, b) && a.pixels == b.pixels) return true;
    return changed_rect(a, b).width == 0;
}

// Of count positions showing sources, the first that shows source or a later one.
int first_position(int source, int count, int sources) {
    int64_t twice = 2 * static_cast<int64_t>(count) * source - sources;  // (2p+1)s >= 2c source
    return static_cast<int>(std::max<int64_t>(0, (twice + 2 * sources - 1) / (2 * sources)));
}

// The rectangle of the written picture that shows the rectangle of the screen.
Rect written_rect(const Rect& rect, const IndexedPicture& screen) {
    if (!four_three() || rect.width == 0) return rect;
    auto x = [&](int source) { return first_position(source, four_three_width, screen.width); };
    auto y = [&](int source) { return first_position(source, four_three_height, screen.height); };
    return {x(rect.left), y(rect.top), x(rect.left + rect.width) - x(rect.left),
            y(rect.top + rect.height) - y(rect.top)};
}

// The bits of a colour index: a GIF colour table holds a power of two entries, 2 at least.
int colour_bits(const Frame& frame) {
    return std::max(1, static_cast<int>(std::bit_width(
                           static_cast<unsigned>(std::max(frame.picture.colour_count, 1) - 1))));
}

// The frame's colours as a table, unused entries up to the power of two black; null when giflib
// has no memory for it.
ColorMapObject* colour_map(const Frame& frame) {
    std::vector<GifColorType> entries(static_cast<size_t>(1) << colour_bits(frame));
    for (int index = 0; index < frame.picture.colour_count; ++index) {
        uint32_t rgb = frame.picture.colours[index];
        entries[index] = {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                          static_cast<GifByteType>(rgb)};
    }
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
    if (!map) recorder.failed = true;
    return map;
}

void check(int result) {
    if (result == GIF_ERROR) recorder.failed = true;
}

void put_control(int delay_cs, int disposal, int transparent) {
    GraphicsControlBlock control{disposal, false, delay_cs, transparent};
    GifByteType bytes[4];
    EGifGCBToExtension(&control, bytes);
    check(EGifPutExtension(recorder.gif, GRAPHICS_EXT_FUNC_CODE, 4, bytes));
}

// Calls changed(x, y) for each pixel of the rectangle whose colour differs from the canvas's;
// the canvas is the same size as the frame.
template <typename Changed>
void each_changed_pixel(const IndexedPicture& frame, const Rect& rect, Changed changed) {
    const IndexedPicture& canvas = written(recorder.shown);
    bool same_table = same_colours(canvas, frame);
    int end = rect.left + rect.width;
    for (int y = 0; y < rect.height; ++y) {
        size_t row_start = static_cast<size_t>(rect.top + y) * frame.width;
        RowPair row = row_pair(canvas, frame, row_start, same_table);
        if (same_table && std::memcmp(row.before + rect.left, row.after + rect.left,
                                      static_cast<size_t>(rect.width)) == 0)
            continue;
        for (int x = row.next_change(rect.left, end); x < end; x = row.next_change(x + 1, end))
            changed(x, y);
    }
}

// A colour index that no changed pixel uses, to mark the pixels that keep the canvas's colour;
// runs of it compress far better than the unchanged pixels themselves.
int unused_index(const IndexedPicture& frame, const Rect& rect) {
    std::array<bool, 256> used{};
    const uint8_t* pixels = frame.pixels.data();
    each_changed_pixel(frame, rect, [&](int x, int y) {
        used[pixels[static_cast<size_t>(rect.top + y) * frame.width + x]] = true;
    });
    for (int index = 0; index < frame.colour_count; ++index)
        if (!used[index]) return index;
    return NO_TRANSPARENT_COLOR;
}

// The rectangle's pixels into recorder.image: with a transparent index, the pixels that keep
// the canvas's colour as that index.
void take_image_pixels(const IndexedPicture& frame, const Rect& rect, int transparent) {
    std::vector<uint8_t>& image = recorder.image;
    image.resize(static_cast<size_t>(rect.width) * rect.height);
    const uint8_t* pixels = frame.pixels.data();
    auto at = [&](int x, int y) { return static_cast<size_t>(rect.top + y) * frame.width + x; };
    if (transparent == NO_TRANSPARENT_COLOR) {
        for (int y = 0; y < rect.height; ++y)
            std::memcpy(&image[static_cast<size_t>(y) * rect.width], pixels + at(rect.left, y),
                        static_cast<size_t>(rect.width));
        return;
    }
    std::fill(image.begin(), image.end(), static_cast<uint8_t>(transparent));
    each_changed_pixel(frame, rect, [&](int x, int y) {
        image[static_cast<size_t>(y) * rect.width + (x - rect.left)] = pixels[at(x, y)];
    });
}

void put_image(const Frame& frame, const Rect& rect, int transparent) {
    ColorMapObject* local =
        same_colours(frame.picture, recorder.first.picture) ? nullptr : colour_map(frame);
    // giflib drops the previous image's own table without freeing it when the next image has
    // none, so free it here.
    if (!local && recorder.gif->Image.ColorMap) {
        GifFreeMapObject(recorder.gif->Image.ColorMap);
        recorder.gif->Image.ColorMap = nullptr;
    }
    if (!recorder.failed)
        check(EGifPutImageDesc(recorder.gif, rect.left, rect.top, rect.width, rect.height, false,
                               local));
    GifFreeMapObject(local);
    if (!recorder.failed && !put_lzw_image(recorder.gif, recorder.image, transparent))
        recorder.failed = true;
}

// Writes the pending frame, shown until tick `end_tick`. A follower of a smaller size would
// leave part of this frame on the canvas, so the frame is then written whole and cleared after.
// The change is looked for at the screen's own resolution, where it has the fewest pixels.
void write_pending(int64_t end_tick, const Frame* follower) {
    const Frame& frame = recorder.pending;
    const IndexedPicture& picture = written(frame);
    bool clear_after = follower && (written(*follower).width < picture.width ||
                                    written(*follower).height < picture.height);
    Rect rect = clear_after ? Rect{0, 0, picture.width, picture.height}
                            : written_rect(changed_rect(recorder.shown.picture, frame.picture),
                                           frame.picture);
    // An unchanged picture still needs an image to carry its delay.
    if (rect.width == 0) rect = {0, 0, 1, 1};
    bool keeps_canvas = !clear_after && same_size(written(recorder.shown), picture);
    int transparent = keeps_canvas ? unused_index(picture, rect) : NO_TRANSPARENT_COLOR;
    take_image_pixels(picture, rect, transparent);
    int64_t delay_cs = centiseconds_at(end_tick) - recorder.given_cs;
    recorder.given_cs += delay_cs;
    while (!recorder.failed) {
        int piece = static_cast<int>(std::min<int64_t>(delay_cs, max_delay_cs));
        delay_cs -= piece;
        bool last_piece = delay_cs == 0;
        put_control(piece, last_piece && clear_after ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT,
                    transparent);
        put_image(frame, rect, transparent);
        if (last_piece) break;
    }
    recorder.screen_width = std::max(recorder.screen_width, picture.width);
    recorder.screen_height = std::max(recorder.screen_height, picture.height);
    if (clear_after)
        recorder.shown = {};
    else
        std::swap(recorder.shown, recorder.pending);
}

// The screen that now follows the pending frame from tick `tick`.
void follow_with_next(int64_t tick) {
    if (four_three()) stretch_to_four_three(recorder.next.picture, recorder.next.stretched);
    if (recorder.pending.start_tick < tick) write_pending(tick, &recorder.next);
    std::swap(recorder.pending, recorder.next);
    recorder.pending.start_tick = tick;
}

// The application extension that makes viewers loop the animation forever.
void put_loop_forever() {
    static const char application[] = "NETSCAPE2.0";
    static const GifByteType repeat_forever[] = {1, 0, 0};
    check(EGifPutExtensionLeader(recorder.gif, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(recorder.gif, 11, application));
    check(EGifPutExtensionBlock(recorder.gif, 3, repeat_forever));
    check(EGifPutExtensionTrailer(recorder.gif));
}

// The logical screen is written as the largest mode and set to the largest frame at the end.
// The screen now is the first frame, shown from tick start_tick.
void open_recording(const std::string& path, int64_t start_tick) {
    recorder = Recorder{};
    recorder.path = path;
    recorder.last_tick = start_tick;
    recorder.given_cs = centiseconds_at(start_tick);
    int error = 0;
    if (create_output_file(path, recorder.file) == 0) {
        int descriptor = dup(recorder.file.fd);  // giflib closes the one it is given
        recorder.gif = descriptor < 0 ? nullptr : EGifOpenFileHandle(descriptor, &error);
        if (!recorder.gif && descriptor >= 0) close(descriptor);
    }
    if (!recorder.gif) {
        recorder.failed = true;
        return;
    }
    take_screen_picture(recorder.pending.picture);
    recorder.pending.start_tick = start_tick;
    if (four_three()) stretch_to_four_three(recorder.pending.picture, recorder.pending.stretched);
    recorder.first = recorder.pending;
    EGifSetGifVersion(recorder.gif, true);
    ColorMapObject* global = colour_map(recorder.first);
    constexpr int colour_resolution = 8;  // bits a primary
    if (global)
        check(EGifPutScreenDesc(recorder.gif, max_width, max_height, colour_resolution, 0, global));
    GifFreeMapObject(global);
    put_loop_forever();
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
        take_screen_picture(recorder.next.picture);
        if (!same_picture(recorder.pending.picture, recorder.next.picture))
            follow_with_next(end_tick);
        write_pending(std::max(end_tick, recorder.pending.start_tick) + 1, nullptr);
    }
    bool written = !recorder.failed;
    if (recorder.gif) {
        int error = 0;
        if (EGifCloseFile(recorder.gif, &error) == GIF_ERROR) written = false;
    }
    if (written)
        written = set_screen_size(recorder.file.fd, recorder.screen_width, recorder.screen_height);
    // A failed recording leaves the target as it was: only the temporary file goes.
    if (written) written = commit_output_file(recorder.file) == 0;
    discard_output_file(recorder.file);
    recorder = Recorder{};
    return written;
}

}  // namespace

void record_screen(int64_t now) {
    const std::string& path = host_options().record;
    if (!path.empty() && recorder.path != path) {
        open_recording(path, 0);
        recorder.last_tick = now;
        return;
    }
    if (recorder.path.empty() || recorder.failed || now == recorder.last_tick) return;
    recorder.last_tick = now;
    take_screen_picture(recorder.next.picture);
    if (!same_picture(recorder.pending.picture, recorder.next.picture)) follow_with_next(now);
}

bool finish_recording(int64_t end_tick) {
    const std::string& path = host_options().record;
    if (path.empty() && recorder.path.empty()) return true;
    if (!path.empty() && recorder.path != path) open_recording(path, 0);
    return complete_recording(end_tick);
}

bool start_recording(const std::string& path, int64_t tick) {
    if (!recorder.path.empty() || !host_options().record.empty()) return false;
    open_recording(path, tick);
    if (!recorder.failed) return true;
    discard_recording();
    return false;
}

bool stop_recording(int64_t tick) { return !recorder.path.empty() && complete_recording(tick); }

const std::string& recording_path() { return recorder.path; }

void discard_recording() {
    if (recorder.gif) {
        int error = 0;
        EGifCloseFile(recorder.gif, &error);
    }
    discard_output_file(recorder.file);
    recorder = Recorder{};
}
