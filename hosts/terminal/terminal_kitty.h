// The graphics modes as pixels of the kitty graphics protocol: one image the terminal keeps,
// sent whole once and then written over in place, by its id, where the picture changed. Pixels
// go as 24-bit RGB, zlib-compressed, base64 in chunks of at most 4096 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_picture.h"
#include "platform/picture.h"

// The id of the one image the host keeps in the terminal, and its one placement's.
inline constexpr int kitty_image_id = 7;
// The most base64 bytes one escape sequence carries; a longer payload is sent in chunks.
inline constexpr size_t kitty_chunk_bytes = 4096;

class KittyImage {
public:
    KittyImage();
    ~KittyImage();
    KittyImage(const KittyImage&) = delete;
    KittyImage& operator=(const KittyImage&) = delete;

    // The picture of source, width x height, as the image, in place of any the terminal kept
    // under its id, shown with its top left at the cursor; the cursor stays where it is, so that
    // an image reaching the last row does not scroll the screen.
    void append_whole(std::string& out, const PictureSource& source, int width, int height);
    // The part of the picture (in its own pixels) written over the image the terminal keeps.
    void append_patch(std::string& out, const PictureSource& source, const PixelRect& part);

private:
    void compress_part(const PictureSource& source, const PixelRect& part);
    void append_chunked(std::string& out, const std::string& first_keys,
                        const std::string& more_keys) const;

    struct Deflater;
    std::unique_ptr<Deflater> deflater;  // zlib's stream, kept from part to part
    std::vector<uint8_t> rgb;            // the part's pixels, three bytes each
    std::vector<uint8_t> compressed;     // the same through zlib
};

// Takes the image off the screen and out of the terminal's memory.
void append_kitty_delete(std::string& out);
