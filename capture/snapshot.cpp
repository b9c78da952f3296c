#include "capture/snapshot.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "capture/write_error.h"
#include "platform/machine.h"
#include "platform/output_file.h"
#include "platform/picture.h"

namespace {

struct PngImage {
    int colour_type = PNG_COLOR_TYPE_PALETTE;
    int bytes_per_pixel = 1;
    std::vector<uint8_t> pixels;  // row-major
    std::vector<png_color> palette;
};

// Splits 0xRRGGBB by shifting; each cast keeps the low 8 bits, so 0x12AB34 >> 8 is 0x12AB and
// green becomes 0xAB.
png_color png_colour(uint32_t rgb) {
    return {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
            static_cast<png_byte>(rgb)};
}

// The picture's own indices with the palette of this moment.
PngImage indexed_image_of(const IndexedPicture& picture) {
    PngImage image;
    image.pixels = picture.pixels;
    for (int index = 0; index < picture.colour_count; ++index)
        image.palette.push_back(png_colour(picture.colours[index]));
    return image;
}

// The picture in RGB.
PngImage rgb_image_of(const IndexedPicture& picture) {
    PngImage image;
    // The palette stays empty in this form, which makes write_png leave out the PLTE chunk.
    image.colour_type = PNG_COLOR_TYPE_RGB;
    image.bytes_per_pixel = 3;
    image.pixels.reserve(picture.pixels.size() * 3);
    for (uint8_t index : picture.pixels) {
        png_color colour = png_colour(picture.colours[index]);
        image.pixels.insert(image.pixels.end(), {colour.red, colour.green, colour.blue});
    }
    return image;
}

// libpng prints its errors and warnings itself unless given its own functions: these print
// nothing, so the only report of a failed write is the program's own, which names the file and
// the reason errno keeps (libpng's "Write Error" says no more than that a write failed).
[[noreturn]] void jump_on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_png_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing with a destructor is created after setjmp.
bool write_png(std::FILE* file, int width, int height, const PngImage& image,
               std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_on_png_error,
                                              ignore_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool written = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, image.colour_type, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!image.palette.empty())
            png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return written;
}

bool write_png_file(const std::string& path, const IndexedPicture& picture, PngImage image) {
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; ++y)
        rows.push_back(
            &image.pixels[static_cast<size_t>(y) * picture.width * image.bytes_per_pixel]);
    // Written beside the target and renamed onto it: a failure leaves the target as it was.
    OutputFile output;
    if (int error = create_output_file(path, output)) {
        note_capture_error(error);
        return false;
    }
    int descriptor = dup(output.fd);  // fclose closes the stream's own
    std::FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    int error = file ? 0 : (errno ? errno : ENOMEM);
    if (!file && descriptor >= 0) close(descriptor);
    if (file && !write_png(file, picture.width, picture.height, image, rows))
        error = errno ? errno : EIO;
    if (file && std::fclose(file) != 0 && error == 0) error = errno ? errno : EIO;
    if (error == 0) error = commit_output_file(output);
    discard_output_file(output);
    if (error != 0) note_capture_error(error);
    return error == 0;
}

}  // namespace

// The graphics modes keep their own indices; the text mode's picture of the grid is written in
// RGB.
bool write_snapshot(const std::string& path) {
    IndexedPicture picture;
    take_screen_picture(picture);
    return write_png_file(
        path, picture,
        machine.mode == ScreenMode::text_80x25 ? rgb_image_of(picture) : indexed_image_of(picture));
}

bool write_four_three_picture(const std::string& path) {
    IndexedPicture screen, picture;
    take_screen_picture(screen);
    stretch_to_four_three(screen, picture);
    return write_png_file(path, picture, indexed_image_of(picture));
}
