// Frames are written one behind: a frame's delay is known only when a different picture follows
// it, and a tick whose picture equals the previous one lengthens the previous frame instead.
#include "capture/recording.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/picture.h"

namespace {

constexpr int max_delay_cs = 0xFFFF;  // the GIF delay field

struct Frame {
    IndexedPicture picture;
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
    Frame shown;    // the last frame written: what a viewer's canvas holds
    Frame pending;  // the current frame, written when a different one follows it
    Frame next;     // the screen just taken
    int64_t last_tick = 0;
    int64_t given_cs = 0;
    Frame first;  // its colours are the global colour table
    int screen_width = 0;
    int screen_height = 0;
};

Recorder recorder;

// Centiseconds from the start to the start of tick `tick`, rounded down, at the exact tick rate.
int64_t centiseconds_at(int64_t tick) { return tick * 100 * 65536 / 1193182; }

bool same_colours(const Frame& a, const Frame& b) {
    return a.picture.colour_count == b.picture.colour_count &&
           std::equal(a.picture.colours.begin(), a.picture.colours.begin() + a.picture.colour_count,
                      b.picture.colours.begin());
}

bool same_size(const Frame& a, const Frame& b) {
    return a.picture.width == b.picture.width && a.picture.height == b.picture.height;
}

// The columns of one row whose colour differs, or an empty range.
std::pair<int, int> changed_columns(const Frame& before, const Frame& after, size_t row_start,
                                    bool same_table) {
    int width = after.picture.width;
    const uint8_t* old_row = &before.picture.pixels[row_start];
    const uint8_t* new_row = &after.picture.pixels[row_start];
    if (same_table && std::memcmp(old_row, new_row, width) == 0) return {0, 0};
    auto differs = [&](int x) {
        return before.picture.colours[old_row[x]] != after.picture.colours[new_row[x]];
    };
    int first = 0;
    while (first < width && !differs(first)) ++first;
    if (first == width) return {0, 0};
    int last = width;
    while (!differs(last - 1)) --last;
    return {first, last};
}

// The bounding rectangle of the pixels whose colour changed; all of `after` when the size did.
Rect changed_rect(const Frame& before, const Frame& after) {
    int width = after.picture.width;
    int height = after.picture.height;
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

ColorMapObject* colour_map(const Frame& frame) {
    std::vector<GifColorType> entries;
    for (int index = 0; index < frame.picture.colour_count; ++index) {
        uint32_t rgb = frame.picture.colours[index];
        entries.push_back({static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                           static_cast<GifByteType>(rgb)});
    }
    return GifMakeMapObject(frame.picture.colour_count, entries.data());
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

// Which pixels of the rectangle differ from the canvas; all of them when the canvas was cleared.
std::vector<uint8_t> changed_pixels(const Frame& frame, const Rect& rect) {
    const Frame& shown = recorder.shown;
    std::vector<uint8_t> changed(static_cast<size_t>(rect.width) * rect.height, 1);
    if (!same_size(shown, frame)) return changed;
    int width = frame.picture.width;
    for (int y = 0; y < rect.height; ++y) {
        size_t row = static_cast<size_t>(rect.top + y) * width + rect.left;
        for (int x = 0; x < rect.width; ++x)
            changed[static_cast<size_t>(y) * rect.width + x] =
                shown.picture.colours[shown.picture.pixels[row + x]] !=
                frame.picture.colours[frame.picture.pixels[row + x]];
    }
    return changed;
}

// A colour index that no changed pixel uses, to mark the pixels that keep the canvas's colour;
// runs of it compress far better than the unchanged pixels themselves.
int unused_index(const Frame& frame, const Rect& rect, const std::vector<uint8_t>& changed) {
    std::array<bool, 256> used{};
    for (int y = 0; y < rect.height; ++y) {
        size_t row = static_cast<size_t>(rect.top + y) * frame.picture.width + rect.left;
        for (int x = 0; x < rect.width; ++x)
            if (changed[static_cast<size_t>(y) * rect.width + x])
                used[frame.picture.pixels[row + x]] = true;
    }
    for (int index = 0; index < frame.picture.colour_count; ++index)
        if (!used[index]) return index;
    return NO_TRANSPARENT_COLOR;
}

void put_image(const Frame& frame, const Rect& rect, const std::vector<uint8_t>& changed,
               int transparent) {
    ColorMapObject* local = same_colours(frame, recorder.first) ? nullptr : colour_map(frame);
    // giflib drops the previous frame's own table without freeing it when the next frame has
    // none, so free it here.
    if (!local && recorder.gif->Image.ColorMap) {
        GifFreeMapObject(recorder.gif->Image.ColorMap);
        recorder.gif->Image.ColorMap = nullptr;
    }
    check(
        EGifPutImageDesc(recorder.gif, rect.left, rect.top, rect.width, rect.height, false, local));
    GifFreeMapObject(local);
    std::vector<GifPixelType> line(rect.width);
    for (int y = 0; y < rect.height && !recorder.failed; ++y) {
        size_t row = static_cast<size_t>(rect.top + y) * frame.picture.width + rect.left;
        for (int x = 0; x < rect.width; ++x) {
            bool keep = transparent != NO_TRANSPARENT_COLOR &&
                        !changed[static_cast<size_t>(y) * rect.width + x];
            line[x] = keep ? static_cast<GifPixelType>(transparent) : frame.picture.pixels[row + x];
        }
        check(EGifPutLine(recorder.gif, line.data(), rect.width));
    }
}

// Writes the pending frame, shown until tick `end_tick`. A follower of a smaller size would
// leave part of this frame on the canvas, so the frame is then written whole and cleared after.
void write_pending(int64_t end_tick, const Frame* follower) {
    const Frame& frame = recorder.pending;
    bool clear_after = follower && (follower->picture.width < frame.picture.width ||
                                    follower->picture.height < frame.picture.height);
    Rect rect = clear_after ? Rect{0, 0, frame.picture.width, frame.picture.height}
                            : changed_rect(recorder.shown, frame);
    // An unchanged picture still needs an image to carry its delay.
    if (rect.width == 0) rect = {0, 0, 1, 1};
    std::vector<uint8_t> changed = changed_pixels(frame, rect);
    bool keeps_canvas = !clear_after && same_size(recorder.shown, frame);
    int transparent = keeps_canvas ? unused_index(frame, rect, changed) : NO_TRANSPARENT_COLOR;
    int64_t delay_cs = centiseconds_at(end_tick) - recorder.given_cs;
    recorder.given_cs += delay_cs;
    while (!recorder.failed) {
        int piece = static_cast<int>(std::min<int64_t>(delay_cs, max_delay_cs));
        delay_cs -= piece;
        bool last_piece = delay_cs == 0;
        put_control(piece, last_piece && clear_after ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT,
                    transparent);
        put_image(frame, rect, changed, transparent);
        if (last_piece) break;
    }
    recorder.screen_width = std::max(recorder.screen_width, frame.picture.width);
    recorder.screen_height = std::max(recorder.screen_height, frame.picture.height);
    if (clear_after)
        recorder.shown.picture = {};
    else
        std::swap(recorder.shown, recorder.pending);
}

// The screen that now follows the pending frame from tick `tick`.
void follow_with_next(int64_t tick) {
    if (recorder.pending.start_tick < tick) write_pending(tick, &recorder.next);
    std::swap(recorder.pending, recorder.next);
    recorder.pending.start_tick = tick;
}

void put_loop_forever() {
    static const char application[] = "NETSCAPE2.0";
    static const GifByteType repeat_forever[] = {1, 0, 0};
    check(EGifPutExtensionLeader(recorder.gif, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(recorder.gif, 11, application));
    check(EGifPutExtensionBlock(recorder.gif, 3, repeat_forever));
    check(EGifPutExtensionTrailer(recorder.gif));
}

// The logical screen is written as the largest mode and set to the largest frame at the end.
void open_recording(const std::string& path) {
    recorder = Recorder{};
    recorder.path = path;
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
    recorder.first = recorder.pending;
    EGifSetGifVersion(recorder.gif, true);
    ColorMapObject* global = colour_map(recorder.first);
    check(EGifPutScreenDesc(recorder.gif, max_width, max_height, 8, 0, global));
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

}  // namespace

void record_screen(int64_t now) {
    const std::string& path = host_options().record;
    if (path.empty()) return;
    if (recorder.path != path) {
        open_recording(path);
        recorder.last_tick = now;
        return;
    }
    if (recorder.failed || now == recorder.last_tick) return;
    recorder.last_tick = now;
    take_screen_picture(recorder.next.picture);
    if (changed_rect(recorder.pending, recorder.next).width != 0) follow_with_next(now);
}

bool finish_recording(int64_t end_tick) {
    const std::string& path = host_options().record;
    if (path.empty()) return true;
    if (recorder.path != path) open_recording(path);
    if (!recorder.failed) {
        take_screen_picture(recorder.next.picture);
        if (changed_rect(recorder.pending, recorder.next).width != 0) follow_with_next(end_tick);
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

void discard_recording() {
    if (recorder.gif) {
        int error = 0;
        EGifCloseFile(recorder.gif, &error);
    }
    discard_output_file(recorder.file);
    recorder = Recorder{};
}
