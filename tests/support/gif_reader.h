// Decodes a GIF recording for tests: its frames' delays and the picture a viewer ends on.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>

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

// The canvas a viewer shows after the last frame: each frame drawn over the previous ones with
// its own table or the global one, transparent pixels kept, cleared areas back to black.
inline std::vector<uint32_t> last_picture(GifFileType* gif) {
    std::vector<uint32_t> canvas(static_cast<size_t>(gif->SWidth) * gif->SHeight, 0);
    for (int frame = 0; frame < gif->ImageCount; ++frame) {
        const SavedImage& image = gif->SavedImages[frame];
        const GifImageDesc& desc = image.ImageDesc;
        const ColorMapObject* table = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        GraphicsControlBlock control = control_of(gif, frame);
        bool last = frame == gif->ImageCount - 1;
        for (int y = 0; y < desc.Height; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                int index = image.RasterBits[y * desc.Width + x];
                uint32_t& out = canvas[(desc.Top + y) * gif->SWidth + desc.Left + x];
                if (control.DisposalMode == DISPOSE_BACKGROUND && !last)
                    out = 0;
                else if (index != control.TransparentColor) {
                    const GifColorType& c = table->Colors[index];
                    out = static_cast<uint32_t>(c.Red) << 16 | c.Green << 8 | c.Blue;
                }
            }
    }
    return canvas;
}
