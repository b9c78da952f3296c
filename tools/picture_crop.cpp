// Cuts a rectangle out of a program's --snapshot for its icons and its picture on the site:
//   picture_crop SNAPSHOT.png LEFT TOP WIDTH HEIGHT SCALE OUT.png
// The rectangle is written as the snapshot holds it (a graphics mode's palette indices and
// palette, the text mode's RGB), each pixel as a SCALE x SCALE square, so the picture is exactly
// what the program drew, only larger.
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Cut {
    int left, top, width, height, scale;
};

bool inside(const Cut& cut, int width, int height) {
    return cut.left >= 0 && cut.top >= 0 && cut.width >= 1 && cut.height >= 1 && cut.scale >= 1 &&
           cut.left + cut.width <= width && cut.top + cut.height <= height;
}

// The cut's pixels of a picture of the given width with bytes per pixel, each one scaled.
std::vector<png_byte> scaled_cut(const std::vector<png_byte>& pixels, int width, int bytes,
                                 const Cut& cut) {
    std::vector<png_byte> out;
    for (int y = cut.top; y < cut.top + cut.height; ++y) {
        std::vector<png_byte> row;
        for (int x = cut.left; x < cut.left + cut.width; ++x) {
            const png_byte* pixel = pixels.data() + (static_cast<size_t>(y) * width + x) * bytes;
            for (int i = 0; i < cut.scale; ++i) row.insert(row.end(), pixel, pixel + bytes);
        }
        for (int i = 0; i < cut.scale; ++i) out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool crop(const char* in_path, const Cut& cut, const char* out_path) {
    png_image in{};
    in.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&in, in_path)) return false;
    bool indexed = (in.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    in.format = indexed ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGB;
    std::array<png_byte, 256 * 3> palette{};
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(in));
    if (!png_image_finish_read(&in, nullptr, pixels.data(), 0, palette.data())) return false;
    int width = static_cast<int>(in.width), height = static_cast<int>(in.height);
    if (!inside(cut, width, height)) return false;
    std::vector<png_byte> out_pixels = scaled_cut(pixels, width, indexed ? 1 : 3, cut);
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(cut.width * cut.scale);
    out.height = static_cast<png_uint_32>(cut.height * cut.scale);
    out.format = in.format;
    out.colormap_entries = in.colormap_entries;
    return png_image_write_to_file(&out, out_path, 0, out_pixels.data(), 0,
                                   indexed ? palette.data() : nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr,
                     "usage: picture_crop SNAPSHOT.png LEFT TOP WIDTH HEIGHT SCALE OUT.png\n");
        return 2;
    }
    Cut cut{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
            std::atoi(argv[6])};
    if (!crop(argv[1], cut, argv[7])) {
        std::fprintf(stderr, "picture_crop: cannot cut %s into %s\n", argv[1], argv[7]);
        return 1;
    }
    return 0;
}
