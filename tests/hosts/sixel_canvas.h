// Enough of a sixel terminal to see the pixels the terminal host's frames leave on the screen:
// cursor moves, clearing the screen and sixel images, on cells of 10x20 pixels.
#pragma once

#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

class SixelCanvas {
public:
    static constexpr int cell_width = 10, cell_height = 20;
    static constexpr uint32_t untouched = 0xFFFFFFFF;

    SixelCanvas(int columns, int rows)
        : width_(columns * cell_width),
          pixels_(static_cast<size_t>(columns) * cell_width * rows * cell_height, untouched) {}

    // Returns the number of sixel images drawn.
    int feed(const std::string& bytes) {
        int images = 0;
        drawn_ = 0;
        for (size_t i = 0; i + 1 < bytes.size(); ++i) {
            if (bytes[i] != '\x1b') continue;
            if (bytes[i + 1] == '[') {
                size_t end = bytes.find_first_not_of("0123456789;?", i + 2);
                if (end == std::string::npos) break;
                control(bytes[end], bytes.substr(i + 2, end - i - 2));
                i = end;
            } else if (bytes[i + 1] == 'P') {
                size_t start = bytes.find('q', i) + 1, end = bytes.find("\x1b\\", start);
                if (start == 0 || end == std::string::npos) break;
                draw(bytes.substr(start, end - start));
                ++images, i = end + 1;
            }
        }
        return images;
    }
    // The colour at (x, y) as the register set it: its percentages as 0xRRGGBB.
    uint32_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    // The pixels the images of the last feed set, each time it set one.
    int drawn() const { return drawn_; }

private:
    void control(char final, const std::string& arguments) {
        if (final == 'J') pixels_.assign(pixels_.size(), untouched);
        if (final != 'H') return;
        size_t semicolon = arguments.find(';');
        left_ = (std::stoi(arguments.substr(semicolon + 1)) - 1) * cell_width;
        top_ = (std::stoi(arguments.substr(0, semicolon)) - 1) * cell_height;
    }

    // The image's data from after its raster attributes: registers, bands, runs.
    void draw(const std::string& data) {
        int x = 0, band = 0, colour = 0, repeat = 1;
        for (size_t i = data.find_first_not_of("\"0123456789;"); i < data.size();) {
            char c = data[i++];
            if (c == '#') {
                std::vector<int> numbers = read_numbers(data, i);
                colour = numbers[0];
                if (numbers.size() == 5)
                    registers_[colour] =
                        static_cast<uint32_t>(numbers[2] << 16 | numbers[3] << 8 | numbers[4]);
            } else if (c == '!') {
                repeat = read_numbers(data, i)[0];
            } else if (c == '$') {
                x = 0;
            } else if (c == '-') {
                x = 0, band += 6;
            } else if (c >= 63 && c <= 126) {
                for (; repeat > 0; --repeat, ++x)
                    for (int bit = 0; bit < 6; ++bit)
                        if ((c - 63) >> bit & 1) set(x, band + bit, registers_[colour]);
                repeat = 1;
            }
        }
    }

    static std::vector<int> read_numbers(const std::string& data, size_t& i) {
        std::vector<int> numbers{0};
        for (; i < data.size() &&
               (std::isdigit(static_cast<unsigned char>(data[i])) || data[i] == ';');
             ++i) {
            if (data[i] == ';')
                numbers.push_back(0);
            else
                numbers.back() = numbers.back() * 10 + (data[i] - '0');
        }
        return numbers;
    }

    void set(int x, int y, uint32_t colour) {
        size_t at = static_cast<size_t>(top_ + y) * width_ + left_ + x;
        if (left_ + x < width_ && at < pixels_.size()) pixels_[at] = colour;
        ++drawn_;
    }

    int width_;
    std::vector<uint32_t> pixels_;
    std::array<uint32_t, 256> registers_{};
    int left_ = 0, top_ = 0;
    int drawn_ = 0;
};
