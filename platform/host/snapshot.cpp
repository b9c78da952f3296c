/*
 * Saves the current screen as an 8-bit PNG and reads the text grid back as UTF-8 lines. Graphics
 * modes keep their colour indices and carry a palette; text mode is drawn by draw_text_grid and
 * expanded to three bytes a pixel. write_snapshot points one row pointer at each line of that
 * picture and passes them to write_png, so the picture must outlive that call. The global machine
 * is only read.
 */
#include "platform/host/snapshot.h"

#include <png.h>

#include <cstdint>
#include <cstdio>

#include "platform/cp866.h"
#include "platform/host/text_picture.h"
#include "platform/machine.h"

namespace {

// bytes_per_pixel has to agree with colour_type, since row starts are computed from it. An empty
// palette tells write_png to leave out the palette chunk.
struct Picture {
    int width = 0;
    int height = 0;
    int colour_type = PNG_COLOR_TYPE_PALETTE;
    int bytes_per_pixel = 1;
    std::vector<uint8_t> pixels;  // row-major
    std::vector<png_color> palette;
};

// Copying the top bits into the low ones makes 63 become 255 while 0 stays 0.
png_color widened(const Rgb6& colour) {
    return {static_cast<png_byte>(widen_component(colour.red)),
            static_cast<png_byte>(widen_component(colour.green)),
            static_cast<png_byte>(widen_component(colour.blue))};
}

// The framebuffer's own indices with the palette of this moment.
Picture indexed_picture() {
    Picture picture{machine.width, machine.height, PNG_COLOR_TYPE_PALETTE, 1, {}, {}};
    // The framebuffer is sized for the largest mode but packed at the current width, so the
    // picture is its first width * height bytes.
    picture.pixels.assign(machine.pixels.begin(),
                          machine.pixels.begin() + machine.width * machine.height);
    // The mask doubles as the highest index: 0x0F gives 16 entries, 0xFF gives 256.
    for (int index = 0; index <= machine.colour_mask; ++index)
        picture.palette.push_back(widened(machine.palette[index]));
    return picture;
}

// The text grid drawn with the font, each colour index widened through the palette.
Picture text_picture() {
    IndexedPicture grid;
    draw_text_grid(grid);
    Picture picture{grid.width, grid.height, PNG_COLOR_TYPE_RGB, 3, {}, {}};
    picture.pixels.reserve(grid.pixels.size() * 3);
    for (uint8_t index : grid.pixels) {
        png_color colour = widened(machine.palette[index]);
        picture.pixels.insert(picture.pixels.end(), {colour.red, colour.green, colour.blue});
    }
    return picture;
}

// libpng reports errors by longjmp: nothing with a destructor is created after setjmp.
bool write_png(std::FILE* file, const Picture& picture, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // An error jumps back to the setjmp with a non-zero value, skips the block and leaves this
    // false, so both outcomes reach the destroy call.
    volatile bool written = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, picture.width, picture.height, 8, picture.colour_type,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!picture.palette.empty())
            png_set_PLTE(png, info, picture.palette.data(),
                         static_cast<int>(picture.palette.size()));
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return written;
}

}  // namespace

bool write_snapshot(const std::string& path) {
    Picture picture = machine.mode == ScreenMode::text_80x25 ? text_picture() : indexed_picture();
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; ++y)
        rows.push_back(
            &picture.pixels[static_cast<size_t>(y) * picture.width * picture.bytes_per_pixel]);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = write_png(file, picture, rows);
    // Closing flushes buffered data, so a full disk may show up only here.
    if (std::fclose(file) != 0) written = false;
    if (!written) std::remove(path.c_str());  // no half-written picture is left behind
    return written;
}

std::vector<std::string> text_grid_lines() {
    std::vector<std::string> lines;
    for (int row = 1; row <= machine.text_rows; ++row) {
        std::string bytes;
        for (int column = 1; column <= machine.text_columns; ++column) {
            uint8_t character = text_cell(row, column).character;
            bytes += character == 0 ? ' ' : static_cast<char>(character);
        }
        // For a blank row the search gives npos, and npos + 1 wraps to 0, which erases the whole
        // line.
        bytes.erase(bytes.find_last_not_of(' ') + 1);
        lines.push_back(cp866_to_utf8(bytes));
    }
    return lines;
}
