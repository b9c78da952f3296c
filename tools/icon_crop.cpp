// Cuts a square out of a program's --snapshot for its menu icon:
//   icon_crop SNAPSHOT.png LEFT TOP SIZE ICON.png
// The square is written in RGB, pixel for pixel, so the icon is exactly what the program drew.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool crop(const char* in_path, int left, int top, int size, const char* out_path) {
    png_image in{};
    in.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&in, in_path)) return false;
    in.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(in));
    if (!png_image_finish_read(&in, nullptr, pixels.data(), 0, nullptr)) return false;
    int width = static_cast<int>(in.width), height = static_cast<int>(in.height);
    if (left < 0 || top < 0 || size < 1 || left + size > width || top + size > height) return false;
    std::vector<png_byte> square;
    for (int y = top; y < top + size; ++y) {
        const png_byte* row = pixels.data() + (static_cast<size_t>(y) * width + left) * 3;
        square.insert(square.end(), row, row + size * 3);
    }
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = out.height = static_cast<png_uint_32>(size);
    out.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&out, out_path, 0, square.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: icon_crop SNAPSHOT.png LEFT TOP SIZE ICON.png\n");
        return 2;
    }
    if (!crop(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5])) {
        std::fprintf(stderr, "icon_crop: cannot cut %s into %s\n", argv[1], argv[5]);
        return 1;
    }
    return 0;
}
