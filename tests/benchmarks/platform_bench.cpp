// The drawing services beside plain loops, memset and memcpy that move the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/pixels.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

ScreenMode mode_of(const benchmark::State& state) {
    return state.range(0) == 320 ? ScreenMode::graphics_320x200 : ScreenMode::graphics_640x480;
}

void start(benchmark::State& state) {
    reset_machine();
    set_mode(mode_of(state));
    state.SetLabel(state.range(0) == 320 ? "320x200" : "640x480");
}

void bm_plot(benchmark::State& state) {
    start(state);
    int x = 0, y = 0, colour = 0;
    for (auto _ : state) {
        plot(x, y, colour++);
        if (++x == machine.width) x = 0, y = (y + 1) % machine.height;
    }
    state.SetItemsProcessed(state.iterations());
}

// The same plots through one pixel batch, the effects' fast path.
void bm_batch_plot(benchmark::State& state) {
    start(state);
    int x = 0, y = 0, colour = 0;
    PixelBatch pixels("plot");
    for (auto _ : state) {
        pixels.plot(x, y, colour++);
        benchmark::ClobberMemory();
        if (++x == machine.width) x = 0, y = (y + 1) % machine.height;
    }
    state.SetItemsProcessed(state.iterations());
}

void bm_plain_store(benchmark::State& state) {
    start(state);
    int x = 0, y = 0, colour = 0;
    for (auto _ : state) {
        machine.pixels[y * machine.width + x] =
            static_cast<uint8_t>(colour++ & machine.colour_mask);
        benchmark::ClobberMemory();
        if (++x == machine.width) x = 0, y = (y + 1) % machine.height;
    }
    state.SetItemsProcessed(state.iterations());
}

// Lines from the top-left corner: the diagonal, one pixel a row, and a shallow line across the
// screen, whose minor steps come at uneven intervals. range(1) is the style mask.
struct Line {
    int x2, y2;
};

Line diagonal() { return {machine.height - 1, machine.height - 1}; }

Line shallow() { return {machine.width - 1, machine.height * 97 / 200}; }

void time_draw_line(benchmark::State& state, Line (*line_of_mode)()) {
    start(state);
    Line line = line_of_mode();
    auto style = static_cast<int16_t>(state.range(1));
    for (auto _ : state) draw_line(0, 0, line.x2, line.y2, 9, style);
    state.SetItemsProcessed(state.iterations() * (line.x2 + 1));
}

// The same pixels by Bresenham's loop on a plain array of the screen's size, for a line whose x
// steps every pixel (as every line timed here does): an error term, a store where the mask's
// top bit says so, and for a solid line the store alone.
template <bool solid>
void array_line(uint8_t* pixels, int width, Line line, uint16_t mask) {
    int span = 2 * line.x2, rise = 2 * line.y2, error = line.x2 - 1;
    uint8_t* at = pixels;
    for (int x = 0; x <= line.x2; ++x, ++at) {
        if (solid || (mask & 0x8000) != 0) *at = 9;
        if (!solid) mask = static_cast<uint16_t>(mask << 1 | mask >> 15);
        error += rise;
        if (error >= span) error -= span, at += width;
    }
}

void time_array_line(benchmark::State& state, Line (*line_of_mode)()) {
    start(state);
    Line line = line_of_mode();
    std::vector<uint8_t> screen(machine.pixels.size());
    auto mask = static_cast<uint16_t>(state.range(1));
    for (auto _ : state) {
        if (mask == 0xFFFF)
            array_line<true>(screen.data(), machine.width, line, mask);
        else
            array_line<false>(screen.data(), machine.width, line, mask);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (line.x2 + 1));
}

void bm_draw_line(benchmark::State& state) { time_draw_line(state, diagonal); }
void bm_array_line(benchmark::State& state) { time_array_line(state, diagonal); }
void bm_draw_shallow_line(benchmark::State& state) { time_draw_line(state, shallow); }
void bm_array_shallow_line(benchmark::State& state) { time_array_line(state, shallow); }

void bm_fill_box(benchmark::State& state) {
    start(state);
    for (auto _ : state) fill_box(0, 0, machine.width - 1, machine.height - 1, 5);
    state.SetBytesProcessed(state.iterations() * machine.width * machine.height);
}

void bm_memset_screen(benchmark::State& state) {
    start(state);
    for (auto _ : state) {
        std::memset(machine.pixels.data(), 5, static_cast<size_t>(machine.width * machine.height));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * machine.width * machine.height);
}

// Blocks of range(1) x range(2) pixels; bytes counted are the block's bytes.
struct Block {
    int width, height;
    std::vector<int16_t> words;
};

Block block_for(benchmark::State& state) {
    start(state);
    Block block{static_cast<int>(state.range(1)), static_cast<int>(state.range(2)), {}};
    block.words.resize(block_words(block.width, block.height));
    return block;
}

int64_t block_bytes(const Block& block) {
    return (static_cast<int64_t>(block.words.size()) - 2) * 2;
}

void bm_copy_block(benchmark::State& state) {
    Block block = block_for(state);
    const double right = block.width - 1, bottom = block.height - 1;
    for (auto _ : state) {
        copy_block(0.0, 0.0, right, bottom, block.words);  // the rounding included
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * block_bytes(block));
}

void bm_paste_block(benchmark::State& state) {
    Block block = block_for(state);
    copy_block(0, 0, block.width - 1, block.height - 1, block.words);
    for (auto _ : state)
        paste_block(1.0, 0.0, block.words, static_cast<PasteAction>(state.range(3)));
    state.SetBytesProcessed(state.iterations() * block_bytes(block));
}

// memcpy of the block's bytes, row by row, from the screen.
void bm_memcpy_block(benchmark::State& state) {
    Block block = block_for(state);
    int64_t row = block_bytes(block) / block.height;
    auto* out = reinterpret_cast<uint8_t*>(block.words.data() + 2);
    for (auto _ : state) {
        for (int y = 0; y < block.height; ++y)
            std::memcpy(out + y * row, machine.pixels.data() + y * machine.width,
                        static_cast<size_t>(row));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * block_bytes(block));
}

// The block's pixels as a plain array apart from the screen, as the array references use them.
std::vector<uint8_t> array_block(const Block& block) {
    std::vector<uint8_t> pixels(static_cast<size_t>(block.width) * block.height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 & 0xF);
    return pixels;
}

// The reference for a combining paste: each row ORed into the screen by a byte loop, sixteen
// bytes a step so that the compiler makes one vector operation of them.
void or_row(uint8_t* __restrict screen, const uint8_t* __restrict pixels, int width) {
    int i = 0;
    for (; i + 16 <= width; i += 16)
        for (int k = 0; k < 16; ++k) screen[i + k] |= pixels[i + k];
    for (; i < width; ++i) screen[i] |= pixels[i];
}

void bm_array_or_block(benchmark::State& state) {
    Block block = block_for(state);
    std::vector<uint8_t> pixels = array_block(block);
    for (auto _ : state) {
        for (int y = 0; y < block.height; ++y)
            or_row(machine.pixels.data() + y * machine.width + 1, pixels.data() + y * block.width,
                   block.width);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * block_bytes(block));
}

// The references for planar blocks, a group of 8 pixels at a time as the bytes of one word
// (the first pixel the low byte), the last group padded with zeros: a plane's bits gathered into
// a byte by one multiply that puts each at its own place in the top byte, leftmost pixel the
// most significant bit; and a plane byte spread back by a table of 256 words.
uint64_t load_group(const uint8_t* pixels, int count) {
    uint64_t eight = 0;
    if (count == 8) std::memcpy(&eight, pixels, 8);
    for (int k = 0; k < count && count < 8; ++k) eight |= uint64_t{pixels[k]} << 8 * k;
    return eight;
}

void store_group(uint8_t* pixels, uint64_t eight, int count) {
    if (count == 8) std::memcpy(pixels, &eight, 8);
    for (int k = 0; k < count && count < 8; ++k) pixels[k] = static_cast<uint8_t>(eight >> 8 * k);
}

void pack_row(const uint8_t* pixels, int width, uint8_t* out) {
    const int plane_bytes = (width + 7) / 8;
    for (int group = 0; group < plane_bytes; ++group) {
        uint64_t eight = load_group(pixels + 8 * group, std::min(8, width - 8 * group));
        for (int plane = 0; plane < 4; ++plane)
            out[plane * plane_bytes + group] = static_cast<uint8_t>(
                ((eight >> plane & 0x0101010101010101) * 0x8040201008040201) >> 56);
    }
}

constexpr std::array<uint64_t, 256> spread = [] {
    std::array<uint64_t, 256> table{};
    for (int value = 0; value < 256; ++value)
        for (int k = 0; k < 8; ++k)
            if (value & (0x80 >> k)) table[value] |= uint64_t{1} << (8 * k);
    return table;
}();

// The planes back to pixels, copied over the screen's or ORed into them.
template <bool combine>
void unpack_row(const uint8_t* in, int width, uint8_t* screen) {
    const int plane_bytes = (width + 7) / 8;
    for (int group = 0; group < plane_bytes; ++group) {
        uint64_t eight = 0;
        for (int plane = 0; plane < 4; ++plane)
            eight |= spread[in[plane * plane_bytes + group]] << plane;
        const int count = std::min(8, width - 8 * group);
        if (combine) eight |= load_group(screen + 8 * group, count);
        store_group(screen + 8 * group, eight, count);
    }
}

void bm_array_pack_planes(benchmark::State& state) {
    Block block = block_for(state);
    int64_t row = block_bytes(block) / block.height;
    auto* out = reinterpret_cast<uint8_t*>(block.words.data() + 2);
    for (auto _ : state) {
        for (int y = 0; y < block.height; ++y)
            pack_row(machine.pixels.data() + y * machine.width, block.width, out + y * row);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * block_bytes(block));
}

template <bool combine>
void unpack_block(const Block& block) {
    int64_t row = block_bytes(block) / block.height;
    auto* in = reinterpret_cast<const uint8_t*>(block.words.data() + 2);
    for (int y = 0; y < block.height; ++y)
        unpack_row<combine>(in + y * row, block.width,
                            machine.pixels.data() + y * machine.width + 1);
}

// Action 3 copies, action 0 ORs, as paste_block's actions of those numbers.
void bm_array_unpack_planes(benchmark::State& state) {
    Block block = block_for(state);
    copy_block(0, 0, block.width - 1, block.height - 1, block.words);
    for (auto _ : state) {
        state.range(3) == 0 ? unpack_block<true>(block) : unpack_block<false>(block);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * block_bytes(block));
}

void modes(benchmark::internal::Benchmark* b) { b->Arg(320)->Arg(640); }

// Mode and style mask: solid, dashed, and solid in the large mode.
void lines(benchmark::internal::Benchmark* b) {
    b->Args({320, -1})->Args({320, 0x5555})->Args({640, -1});
}

// Mode, width, height: the rings' longest strip, vortelan's cells, the whole screen.
void blocks(benchmark::internal::Benchmark* b) {
    b->Args({320, 319, 1})->Args({320, 1, 198})->Args({320, 16, 16})->Args({320, 318, 200});
    b->Args({640, 16, 16})->Args({640, 638, 480});
}

void or_pastes(benchmark::internal::Benchmark* b) {
    for (auto size : {std::pair{319, 1}, {16, 16}, {318, 200}})
        b->Args({320, size.first, size.second});
}

void planar_blocks(benchmark::internal::Benchmark* b) {
    b->Args({640, 16, 16})->Args({640, 638, 480});
}

void planar_pastes(benchmark::internal::Benchmark* b) {
    for (int action : {3, 0})
        for (auto size : {std::pair{16, 16}, {638, 480}})
            b->Args({640, size.first, size.second, action});
}

void paste_actions(benchmark::internal::Benchmark* b) {
    for (int action : {3, 0})
        for (auto size : {std::pair{319, 1}, {16, 16}, {318, 200}})
            b->Args({320, size.first, size.second, action});
    for (int action : {3, 0})
        for (auto size : {std::pair{16, 16}, {638, 480}})
            b->Args({640, size.first, size.second, action});
}

}  // namespace

BENCHMARK(bm_plot)->Apply(modes);
BENCHMARK(bm_batch_plot)->Apply(modes);
BENCHMARK(bm_plain_store)->Apply(modes);
BENCHMARK(bm_draw_line)->Apply(lines);
BENCHMARK(bm_array_line)->Apply(lines);
BENCHMARK(bm_draw_shallow_line)->Apply(lines);
BENCHMARK(bm_array_shallow_line)->Apply(lines);
BENCHMARK(bm_fill_box)->Apply(modes);
BENCHMARK(bm_memset_screen)->Apply(modes);
BENCHMARK(bm_copy_block)->Apply(blocks);
BENCHMARK(bm_paste_block)->Apply(paste_actions);
BENCHMARK(bm_memcpy_block)->Apply(blocks);
BENCHMARK(bm_array_or_block)->Apply(or_pastes);
BENCHMARK(bm_array_pack_planes)->Apply(planar_blocks);
BENCHMARK(bm_array_unpack_planes)->Apply(planar_pastes);
