// Decodes a PNG file for tests: its size, colour type, pixels and palette, without conversion.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

struct PngImage {
    int width = 0;
    int height = 0;
    int colour_type = -1;         // PNG_COLOR_TYPE_PALETTE, PNG_COLOR_TYPE_RGB, ...
    int bit_depth = 0;            // as stored in the file; pixels are unpacked to a byte a sample
    int channels = 0;             // samples a pixel: 1 for palette indices, 3 for RGB
    std::vector<uint8_t> pixels;  // row-major, channels bytes a pixel
    std::vector<std::array<uint8_t, 3>> palette;  // PLTE entries, empty without one

    // The palette index at (x, y) of an indexed image.
    int index_at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The colour at (x, y): the RGB samples, or the palette entry of an indexed image.
    std::array<uint8_t, 3> rgb_at(int x, int y) const {
        size_t at = (static_cast<size_t>(y) * width + x) * channels;
        if (colour_type == PNG_COLOR_TYPE_PALETTE) return palette.at(pixels[at]);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
};

namespace png_reader_detail {

// libpng reports errors by longjmp, so nothing with a destructor lives in this frame.
inline bool decode(std::FILE* file, PngImage& image, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool decoded = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        image.width = static_cast<int>(png_get_image_width(png, info));
        image.height = static_cast<int>(png_get_image_height(png, info));
        image.colour_type = png_get_color_type(png, info);
        image.bit_depth = png_get_bit_depth(png, info);
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) == PNG_INFO_PLTE)
            for (int i = 0; i < count; ++i)
                image.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
        png_set_packing(png);
        png_set_strip_16(png);
        png_read_update_info(png, info);
        image.channels = png_get_channels(png, info);
        size_t row_bytes = png_get_rowbytes(png, info);
        image.pixels.resize(row_bytes * image.height);
        rows.resize(image.height);
        for (int y = 0; y < image.height; ++y) rows[y] = &image.pixels[y * row_bytes];
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        decoded = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

}  // namespace png_reader_detail

// False when the file is missing or is not a whole PNG.
inline bool read_png(const std::filesystem::path& path, PngImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    image = PngImage{};
    std::vector<png_bytep> rows;
    bool decoded = png_reader_detail::decode(file, image, rows);
    std::fclose(file);
    return decoded;
}
