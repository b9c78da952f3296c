// The terminal host in kitty under Xvfb, which shows the kitty graphics protocol's images: kitty
// is found by its answer to the query, and what it shows, read back through xwd, is the
// program's picture pixel for pixel, in whole multiples, after the image was sent whole and
// after it was patched in place.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/terminal_kitty.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Where a picture shows on the screen, and how many screen pixels a side each of its pixels is.
struct Placement {
    int left = 0, top = 0, scale = 0;
};

Rgb colour_of(const PngImage& image, int x, int y) {
    auto c = image.rgb_at(x, y);
    return {c[0], c[1], c[2]};
}

// Whether the screen shows the picture at placement, every pixel; the rows from `first` on
// are compared before those above them, so that a wrong place fails on its first rows.
bool shows_at(const PngImage& picture, const Screenshot& shot, const Placement& at, int first) {
    int height = picture.height * at.scale, width = picture.width * at.scale;
    for (int i = 0; i < height; ++i) {
        int y = (first + i) % height;
        for (int x = 0; x < width; ++x)
            if (shot.at(at.left + x, at.top + y) != colour_of(picture, x / at.scale, y / at.scale))
                return false;
    }
    return true;
}

// Where the screen shows the picture exactly at a multiple of 1 to 3, looked for from the
// picture's first pixel that is not black: all above it is black, and so is what is left of
// it, so its place on the screen is a pixel of its colour with neither of those in it.
std::optional<Placement> find_picture(const PngImage& picture, const Screenshot& shot) {
    int anchor_x = -1, anchor_y = -1;
    for (int y = 0; y < picture.height && anchor_x < 0; ++y)
        for (int x = 0; x < picture.width && anchor_x < 0; ++x)
            if (colour_of(picture, x, y) != Rgb{}) anchor_x = x, anchor_y = y;
    if (anchor_x < 0) return std::nullopt;
    Rgb colour = colour_of(picture, anchor_x, anchor_y);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            if (shot.at(x, y) != colour) continue;
            if ((anchor_x > 0 && shot.at(x - 1, y) == colour) ||
                (anchor_y > 0 && shot.at(x, y - 1) == colour))
                continue;
            for (int scale = 1; scale <= 3; ++scale) {
                Placement at{x - anchor_x * scale, y - anchor_y * scale, scale};
                if (shows_at(picture, shot, at, anchor_y * scale)) return at;
            }
        }
    return std::nullopt;
}

// The part of the screen at the top left that a window of width x height takes, as a PNG.
bool save_window_picture(const Screenshot& shot, int width, int height, const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool written = !setjmp(png_jmpbuf(png));
    if (written) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(width) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Rgb c = shot.at(x, y);
                row[x * 3] = static_cast<png_byte>(c.red);
                row[x * 3 + 1] = static_cast<png_byte>(c.green);
                row[x * 3 + 2] = static_cast<png_byte>(c.blue);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return written;
}

class KittyOnXvfb : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"/usr/bin/kitty", "/usr/bin/xwd", "/usr/bin/Xvfb"})
            if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
        if (!display.name().size()) GTEST_SKIP() << "Xvfb did not start";
    }

    // kitty in a window of width x height at the screen's top left, running the program with
    // args in dir, where its F12 pictures go too; kitty @ reaches it through its socket. Mesa's
    // software GL draws it, since Xvfb has no other.
    void start_kitty(int width, int height, const std::string& program,
                     std::vector<std::string> args) {
        std::vector<std::string> kitty_args = {
            "--config",    "NONE",
            "-o",          "remember_window_size=no",
            "-o",          "initial_window_width=" + std::to_string(width),
            "-o",          "initial_window_height=" + std::to_string(height),
            "-o",          "allow_remote_control=yes",
            "--listen-on", "unix:" + socket(),
            "--",          program};
        kitty_args.insert(kitty_args.end(), args.begin(), args.end());
        kitty.emplace(
            display.name(), "/usr/bin/kitty", kitty_args, dir,
            Environment{{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"XDG_PICTURES_DIR", dir.path().string()}});
    }

    // Types bytes into the program through kitty's remote control; false when kitty did not
    // take them within the wait for it to start.
    bool type(const std::string& escaped) {
        for (int attempt = 0; attempt < 300; ++attempt) {
            RunResult sent = run_binary("/usr/bin/kitty", {"@", "--to", "unix:" + socket(),
                                                           "send-text", "--match", "all", escaped});
            if (sent.status == 0) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    // Screenshots until one satisfies done, for up to a minute (kitty draws with software GL
    // and may take seconds to start on a loaded machine); the last is left in shot.
    template <typename Done>
    bool wait_for_screen(Done done, Screenshot& shot) {
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            shot = take_screenshot(display.name(), dir);
            if (done(shot)) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    std::string socket() const { return (dir / "kitty.socket").string(); }

    VirtualDisplay display{1600, 1200};
    TempDir dir;
    std::optional<Background> kitty;
};

// The headless run's end is the final picture, where vortelan waits for a key: kitty shows the
// same picture while vortelan waits there, found on its own (TERM and COLORTERM as kitty sets
// them, no --terminal-pixels). A window of 1400x1100 holds the picture twice over. With
// KITTY_TERMINAL_PICTURE=FILE.png, the window is written there for the README.
TEST_F(KittyOnXvfb, TheFinalPictureIsTheSnapshotPixelForPixel) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    fs::path reference = dir / "final.png";
    RunResult headless = run_binary(
        VORTELAN_BINARY, {"--display=none", "--clock=virtual", "--snapshot=" + reference.string()});
    ASSERT_EQ(headless.status, 0) << headless.err;
    PngImage snapshot;
    ASSERT_TRUE(read_png(reference, snapshot));

    start_kitty(1400, 1100, VORTELAN_BINARY, {"--display=terminal", "--clock=virtual"});
    Screenshot shot;
    std::optional<Placement> placement;
    bool shown = wait_for_screen(
        [&](const Screenshot& s) { return (placement = find_picture(snapshot, s)).has_value(); },
        shot);
    ASSERT_TRUE(shown) << "kitty does not show the final picture exactly: " << kitty->errors();
    EXPECT_EQ(placement->scale, 2);
    if (const char* picture = std::getenv("KITTY_TERMINAL_PICTURE")) {
        EXPECT_TRUE(save_window_picture(shot, 1400, 1100, picture)) << picture;
    }
}

// tavik's start screen and effects change the palette many times a second, four entries a
// tick, with few pixels drawn: each change is sent as patches of the image. Once the picture
// has changed after it was first shown, F9 freezes the run; what kitty then shows is what F12
// writes of the screen, pixel for pixel. A window of 900x700 holds the picture once, where the
// 320x200 screen stretched to 640x480 is what F12 writes.
TEST_F(KittyOnXvfb, PaletteChangesKeepEveryPixelOfTavik) {
    if (std::string(TAVIK_BINARY).empty()) GTEST_SKIP() << "tavik is not built";
    for (const char* file : {"english.txt", "tavik.cfg"})
        fs::copy_file(fs::path(PROJECT_DATA_DIR) / file, dir / file);
    start_kitty(900, 700, TAVIK_BINARY, {"--display=terminal", "--speed=5", "english.txt"});
    Screenshot first, later;
    auto lit = [](const Screenshot& s) {
        for (const Rgb& c : s.pixels)
            if (c != Rgb{}) return true;
        return false;
    };
    ASSERT_TRUE(wait_for_screen(lit, first)) << "kitty shows nothing: " << kitty->errors();
    ASSERT_TRUE(
        wait_for_screen([&](const Screenshot& s) { return s.pixels != first.pixels; }, later))
        << "the picture never changed: " << kitty->errors();
    ASSERT_TRUE(type("\\x1b[20~")) << "kitty @ send-text failed";  // F9: freeze
    // kitty has drawn what the host sent once ten looks in a row, a second or more, find the
    // same screen; F12 would draw the picture again, whole, so the screen is taken before it.
    Screenshot frozen;
    int same = 0;
    ASSERT_TRUE(wait_for_screen(
        [&](const Screenshot& s) {
            same = s.pixels == later.pixels ? same + 1 : 0;
            later = s;
            return same == 10;
        },
        frozen))
        << "the picture does not hold still after F9";
    ASSERT_TRUE(type("\\x1b[24~"));  // F12: the screen as PNG
    // The picture is written beside its name and renamed onto it, so it is whole once there.
    std::optional<fs::path> written;
    for (int attempt = 0; attempt < 300 && !written; ++attempt) {
        for (const std::string& name : folder_entries(dir.path()))
            if (name.starts_with("tavik-") && name.ends_with(".png")) written = dir / name;
        if (!written) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(written) << "F12 wrote no picture: " << kitty->errors();
    PngImage screen;
    ASSERT_TRUE(read_png(*written, screen)) << *written;
    std::optional<Placement> placement = find_picture(screen, frozen);
    ASSERT_TRUE(placement) << "kitty does not show the frozen screen exactly";
    EXPECT_EQ(placement->scale, 1);
}

// The encoder's commands as kitty itself reads them, where the programs' frames do not reach:
// an image of noise, then a patch of other noise in many chunks (kitty 0.26 takes a chunk of a
// patch that does not name the patch for a new image). What kitty shows is the noise with the
// patch in place, pixel for pixel.
TEST_F(KittyOnXvfb, APatchInManyChunksLandsInPlace) {
    constexpr int width = 200, height = 150;
    std::vector<uint8_t> before(width * height), after(width * height);
    uint32_t state = 1;
    for (size_t i = 0; i < before.size(); ++i) {
        before[i] = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 24);
        after[i] = static_cast<uint8_t>(before[i] ^ 0xA5);
    }
    std::array<uint32_t, 256> colours{};
    for (int i = 0; i < 256; ++i) colours[i] = static_cast<uint32_t>(i * 0x030507 + 0x101010);
    PixelRect part{25, 20, 150, 100};
    KittyImage image;
    std::string bytes = "\x1b[?25l\x1b[2J\x1b[1;1H";  // no cursor over the image
    image.append_whole(bytes, {before.data(), width, 1, &colours}, width, height);
    size_t whole = bytes.size();
    image.append_patch(bytes, {after.data(), width, 1, &colours}, part);
    ASSERT_GT(bytes.size() - whole, 5 * kitty_chunk_bytes);  // many chunks
    std::ofstream(dir / "commands") << bytes;

    PngImage expected{width, height, PNG_COLOR_TYPE_RGB, 8, 3, {}, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool inside =
                x >= part.x && x < part.x + part.width && y >= part.y && y < part.y + part.height;
            uint32_t c = colours[(inside ? after : before)[y * width + x]];
            expected.pixels.insert(expected.pixels.end(),
                                   {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                    static_cast<uint8_t>(c)});
        }
    start_kitty(600, 400, "/bin/sh",
                {"-c", "cat \"$0\" && exec sleep 600", (dir / "commands").string()});
    Screenshot shot;
    std::optional<Placement> placement;
    EXPECT_TRUE(wait_for_screen(
        [&](const Screenshot& s) { return (placement = find_picture(expected, s)).has_value(); },
        shot))
        << "kitty does not show the patched image exactly: " << kitty->errors();
}

}  // namespace
