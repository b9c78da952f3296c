/*
 * Reads a GIF record by record through giflib and composes its frames on one canvas that lasts
 * between calls. Each call of next() takes extension records into control_ until an image record
 * comes, draws that image over the canvas and copies the result out. What the frame leaves behind,
 * its control block and its rectangle, is kept so that the following draw can clear it first. The
 * first failure is remembered and ends the sequence.
 */
#include "tools/flashes/gif_pictures.h"

#include <algorithm>

namespace {

// Stands for a frame without a control block: no delay, and a transparent index of -1, which no
// pixel byte can equal.
constexpr GraphicsControlBlock no_control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};

uint32_t rgb_of(const GifColorType& colour) {
    return static_cast<uint32_t>(colour.Red) << 16 | colour.Green << 8 | colour.Blue;
}

// giflib's words for an error code; it has none for codes it does not know.
std::string gif_error(int code) {
    const char* words = GifErrorString(code);
    return words ? words : "giflib error " + std::to_string(code);
}

}  // namespace

GifPictures::GifPictures(const std::string& path) : control_(no_control) {
    int error = 0;
    gif_ = DGifOpenFileName(path.c_str(), &error);
    if (!gif_) {
        failure_ = gif_error(error);
        return;
    }
    // The canvas starts black, so pixels that no frame has covered yet read as 0.
    canvas_.assign(static_cast<size_t>(gif_->SWidth) * gif_->SHeight, 0);
}

GifPictures::~GifPictures() {
    int error = 0;
    if (gif_) DGifCloseFile(gif_, &error);
}

int GifPictures::width() const { return gif_ ? gif_->SWidth : 0; }
int GifPictures::height() const { return gif_ ? gif_->SHeight : 0; }

bool GifPictures::fail(const std::string& why) {
    if (failure_.empty()) failure_ = why;
    return false;
}

bool GifPictures::next(std::vector<uint32_t>& picture, int64_t& start_cs) {
    // Once a read has failed, later calls stop here instead of reading on from a broken position.
    if (!gif_ || !failure_.empty()) return false;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif_, &type) != GIF_OK) return fail(gif_error(gif_->Error));
        if (type == TERMINATE_RECORD_TYPE) return false;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!read_extension()) return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (!draw_image()) return false;
        picture = canvas_;
        start_cs = next_start_cs_;
        // A delay moves the next picture's start, not this one's: delays of 5, 10 and 5 give
        // starts of 0, 5 and 15.
        next_start_cs_ += control_.DelayTime;
        last_control_ = control_;
        last_image_ = gif_->Image;
        // A control block holds for one image only, so the next frame must not inherit this one's
        // delay or transparency.
        control_ = no_control;
        return true;
    }
}

bool GifPictures::read_extension() {
    int code = 0;
    GifByteType* data = nullptr;
    if (DGifGetExtension(gif_, &code, &data) != GIF_OK) return fail(gif_error(gif_->Error));
    // The block's first byte is its length, and its contents follow.
    if (code == GRAPHICS_EXT_FUNC_CODE && data &&
        DGifExtensionToGCB(data[0], data + 1, &control_) != GIF_OK)
        return fail("a frame's control block is damaged");
    // The remaining sub-blocks must be read up to the null that ends them, or the next record
    // would be sought in the middle of this one.
    while (data)
        if (DGifGetExtensionNext(gif_, &data) != GIF_OK) return fail(gif_error(gif_->Error));
    return true;
}

// A frame that asks for its area back clears it to black once it has been shown.
void GifPictures::dispose_of_last() {
    if (last_control_.DisposalMode != DISPOSE_BACKGROUND) return;
    for (int y = last_image_.Top; y < last_image_.Top + last_image_.Height; ++y)
        std::fill_n(&canvas_[static_cast<size_t>(y) * gif_->SWidth + last_image_.Left],
                    last_image_.Width, 0);
    last_control_ = no_control;
}

bool GifPictures::draw_image() {
    if (DGifGetImageDesc(gif_) != GIF_OK) return fail(gif_error(gif_->Error));
    const GifImageDesc& image = gif_->Image;
    // The row pointers and the later clearing of this rectangle rely on it lying wholly on the
    // canvas.
    if (image.Left < 0 || image.Top < 0 || image.Width < 1 || image.Height < 1 ||
        image.Left + image.Width > gif_->SWidth || image.Top + image.Height > gif_->SHeight)
        return fail("a frame lies outside the picture");
    if (image.Interlace) return fail("an interlaced frame, which recordings never hold");
    const ColorMapObject* colours = image.ColorMap ? image.ColorMap : gif_->SColorMap;
    if (!colours) return fail("a frame has no colour table");
    dispose_of_last();
    std::vector<GifPixelType> line(image.Width);
    for (int y = 0; y < image.Height; ++y) {
        if (DGifGetLine(gif_, line.data(), image.Width) != GIF_OK)
            return fail(gif_error(gif_->Error));
        uint32_t* row = &canvas_[static_cast<size_t>(image.Top + y) * gif_->SWidth + image.Left];
        for (int x = 0; x < image.Width; ++x) {
            // Tested before the range check, so a transparent index may lie beyond the colour
            // table.
            if (line[x] == control_.TransparentColor) continue;
            if (line[x] >= colours->ColorCount)
                return fail("a pixel lies outside its colour table");
            row[x] = rgb_of(colours->Colors[line[x]]);
        }
    }
    return true;
}
