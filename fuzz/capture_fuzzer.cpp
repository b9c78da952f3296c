// The PNG and GIF writers on screens drawn from arbitrary bytes: mode switches, palette entries
// of any value (the refused ones stop as a program would), pixels, boxes and text, one recorded
// frame per tick moved on. The snapshot must decode to the screen's own indices and palette, and
// the recording must decode to its end.
#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "capture/recording.h"
#include "capture/snapshot.h"
#include "fuzz_support.h"
#include "platform/machine.h"
#include "platform/picture.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int word() { return byte() | byte() << 8; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Frames are costly to compare and encode: an input records this many at most.
constexpr int max_frames = 24;

void draw_one(Reader& in, int64_t& tick, int& frames) {
    switch (in.byte() % 7) {
        case 0:
            set_mode(static_cast<ScreenMode>(in.byte() % 3));
            break;
        case 1: {
            int index = in.byte();
            int32_t value = in.word() | in.word() << 16;
            set_palette(index, value);
            break;
        }
        case 2:
            fill_box(in.word() % 700, in.word() % 500, in.word() % 700, in.word() % 500, in.byte());
            break;
        case 3:
            plot(in.word() % 700, in.word() % 500, in.byte());
            break;
        case 4: {
            set_text_colour(in.byte());
            std::string text(in.byte() % 40, ' ');
            for (char& c : text) c = static_cast<char>(in.byte());
            print_text(text, in.byte() % 2);
            break;
        }
        case 5:
            if (frames++ < max_frames) record_screen(tick += in.byte() % 4);
            break;
        case 6:
            // A long hold: a delay beyond what one GIF frame can carry.
            if (frames++ < max_frames) record_screen(tick += in.word());
            break;
    }
}

// Decodes the PNG and compares it with the screen that was written.
void check_png(const char* path, const IndexedPicture& screen) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) abort();
    if (static_cast<int>(image.width) != screen.width ||
        static_cast<int>(image.height) != screen.height)
        abort();
    bool indexed = machine.mode != ScreenMode::text_80x25;
    if (indexed && static_cast<int>(image.colormap_entries) != screen.colour_count) abort();
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) abort();
    for (size_t i = 0; i < screen.pixels.size(); ++i) {
        uint32_t want = screen.colours[screen.pixels[i]];
        uint32_t got = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
        if (want != got) abort();
    }
}

void check_gif(const char* path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path, &error);
    if (!gif) abort();
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) abort();
    DGifCloseFile(gif, &error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_private_folder();
    reset_machine();
    set_record_settings({.path = "run.gif", .program = "fuzz"});
    Reader in(data, size);
    int64_t tick = 0;
    int frames = 0;
    record_screen(tick);
    while (!in.done()) run_stopping([&] { draw_one(in, tick, frames); });
    if (!finish_recording(tick)) abort();
    check_gif("run.gif");
    if (!write_snapshot("screen.png")) abort();
    IndexedPicture screen;
    take_screen_picture(screen);
    check_png("screen.png", screen);
    return 0;
}
