// The pictures a GIF recording shows, in order, as a viewer shows them: each frame drawn over
// what the frames before it left, with the time it shows from.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

class GifPictures {
public:
    explicit GifPictures(const std::string& path);
    ~GifPictures();
    GifPictures(const GifPictures&) = delete;
    GifPictures& operator=(const GifPictures&) = delete;

    // The logical screen's size, which every picture has; 0 when the file did not open.
    int width() const;
    int height() const;

    // The next picture, 0xRRGGBB a pixel, and the hundredths of a second from the first
    // picture's start to its own; false after the last one, or when the file cannot be read
    // further (failure() then says why).
    bool next(std::vector<uint32_t>& picture, int64_t& start_cs);

    // Why the file could not be read, empty while it could.
    const std::string& failure() const { return failure_; }

private:
    bool fail(const std::string& why);
    bool read_extension();
    bool draw_image();
    void dispose_of_last();

    GifFileType* gif_ = nullptr;
    std::string failure_;
    std::vector<uint32_t> canvas_;
    GraphicsControlBlock control_{};  // of the image that comes next
    GraphicsControlBlock last_control_{};
    GifImageDesc last_image_{};
    int64_t next_start_cs_ = 0;
};
