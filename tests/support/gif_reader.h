// Decodes a GIF recording for tests: its frames' delays and the pictures a viewer shows.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using Gif = std::unique_ptr<GifFileType, GifCloser>;

// The whole file decoded; null when giflib cannot read it to its end.
inline Gif read_gif(const std::filesystem::path& path) {
    int error = 0;
    Gif gif(DGifOpenFileName(path.c_str(), &error));
    if (!gif || DGifSlurp(gif.get()) != GIF_OK) return nullptr;
    return gif;
}

inline GraphicsControlBlock control_of(GifFileType* gif, int frame) {
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, frame, &control), GIF_OK);
    return control;
}

inline std::vector<int> delays_of(GifFileType* gif) {
    std::vector<int> delays;
    for (int frame = 0; frame < gif->ImageCount; ++frame)
        delays.push_back(control_of(gif, frame).DelayTime);
    return delays;
}

inline int total_delay(GifFileType* gif) {
    std::vector<int> delays = delays_of(gif);
    return std::accumulate(delays.begin(), delays.end(), 0);
}

// 0xRRGGBB of a raster index of frame `frame`, in its own table or the global one.
inline uint32_t colour_of(GifFileType* gif, int frame, int index) {
    const ColorMapObject* own = gif->SavedImages[frame].ImageDesc.ColorMap;
    const GifColorType& c = (own ? own : gif->SColorMap)->Colors[index];
    return static_cast<uint32_t>(c.Red) << 16 | c.Green << 8 | c.Blue;
}

// Draws frame `frame` over the canvas a viewer holds: its own table or the global one,
// transparent pixels kept.
inline void draw_frame(GifFileType* gif, int frame, std::vector<uint32_t>& canvas) {
    const SavedImage& image = gif->SavedImages[frame];
    const GifImageDesc& desc = image.ImageDesc;
    int transparent = control_of(gif, frame).TransparentColor;
    for (int y = 0; y < desc.Height; ++y)
        for (int x = 0; x < desc.Width; ++x) {
            int index = image.RasterBits[y * desc.Width + x];
            if (index != transparent)
                canvas[(desc.Top + y) * gif->SWidth + desc.Left + x] = colour_of(gif, frame, index);
        }
}

// Calls show(picture) with the picture a viewer shows while each frame shows, in order, 0xRRGGBB
// a pixel, the logical screen's size: each frame drawn over the canvas the ones before it left,
// an area cleared after its frame back to black.
template <typename Show>
void each_frame_picture(GifFileType* gif, Show show) {
    std::vector<uint32_t> canvas(static_cast<size_t>(gif->SWidth) * gif->SHeight, 0);
    for (int frame = 0; frame < gif->ImageCount; ++frame) {
        draw_frame(gif, frame, canvas);
        show(canvas);
        if (control_of(gif, frame).DisposalMode != DISPOSE_BACKGROUND) continue;
        const GifImageDesc& desc = gif->SavedImages[frame].ImageDesc;
        for (int y = desc.Top; y < desc.Top + desc.Height; ++y)
            std::fill_n(&canvas[y * gif->SWidth + desc.Left], desc.Width, 0);
    }
}

// The canvas a viewer shows after the last frame.
inline std::vector<uint32_t> last_picture(GifFileType* gif) {
    std::vector<uint32_t> last;
    each_frame_picture(gif, [&](const std::vector<uint32_t>& picture) { last = picture; });
    return last;
}
