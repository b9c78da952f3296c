/*
 * Scales the picture inside the X server, so that later frames send only changed rectangles at the
 * picture's own size. A full draw asks for the filter steps of the new size, then rebuilds the
 * server's picture if needed, sets its transform, and draws the bars and the whole picture. Later
 * shows at the same sizes only refill the changed rectangles and scale them again. The client's
 * pixel vector, the image over it and the server's pixmap share one size and layout, and probing
 * overwrites them, which is why a full draw follows it.
 */
#include "hosts/window/server_scaled_window.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "hosts/window/nearest_filter.h"
#include "hosts/window/scaled_picture.h"
#include "platform/machine.h"

namespace {

// The probe's picture holds its own coordinates, x above y, in each pixel's 24 bits.
constexpr int probe_y_bits = 10;
// Both coordinates stay below 1024, so y never runs into x's bits and the value stays under 2^20,
// inside the 24 bits read back.
static_assert(max_width < (1 << probe_y_bits) && max_height < (1 << probe_y_bits));
// Column 3, row 5 gives 3 * 1024 + 5 = 3077, a value no other pixel has.
uint32_t probe_pixel(int x, int y) { return static_cast<uint32_t>(x) << probe_y_bits | y; }
// The probe draws in pieces of this odd length, so that drawings that start at every kind of
// position are seen, as the rectangles of a frame start.
constexpr int probe_piece = 61;

// Whether a format's pixels are 0xXXRRGGBB in 24 bits or more.
bool holds_rgb(const XRenderPictFormat* format) {
    // A null format, as Xlib returns for a visual it finds none for, is refused here too.
    if (!format || format->type != PictTypeDirect || format->depth < 24) return false;
    const XRenderDirectFormat& d = format->direct;
    return d.red == 16 && d.redMask == 0xff && d.green == 8 && d.greenMask == 0xff && d.blue == 0 &&
           d.blueMask == 0xff;
}

// The rows of a picture rectangle as window positions of the box, from first_position.
PixelRect window_part(const PixelRect& rect, const PixelRect& box, int width, int height) {
    // With a picture 320 wide in a box 960 wide, columns 10 to 14 become positions 30 to 44: x 30,
    // width 15. In a box smaller than the picture a narrow rectangle can come out with no width or
    // height, which send skips.
    int x0 = first_position(rect.x, box.width, width);
    int x1 = first_position(rect.x + rect.width, box.width, width);
    int y0 = first_position(rect.y, box.height, height);
    int y1 = first_position(rect.y + rect.height, box.height, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool ServerScaledWindow::open(Display* display_to_use, Window window_to_use) {
    int event_base = 0, error_base = 0;
    if (!display_to_use || !XRenderQueryExtension(display_to_use, &event_base, &error_base))
        return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_to_use, window_to_use, &attributes)) return false;
    XRenderPictFormat* window_format = XRenderFindVisualFormat(display_to_use, attributes.visual);
    XRenderPictFormat* rgb = XRenderFindStandardFormat(display_to_use, PictStandardRGB24);
    if (!holds_rgb(window_format) || !holds_rgb(rgb)) return false;
    // Members are set only after every test has passed, so after a failed open display stays null
    // and show and close do nothing.
    display = display_to_use;
    window = window_to_use;
    rgb_format = rgb;
    window_picture = XRenderCreatePicture(display, window, window_format, 0, nullptr);
    return true;
}

void ServerScaledWindow::close() {
    // A second call, such as the destructor's after an explicit close, ends here. The connection
    // belongs to the caller and must still be open at the first one, because the frees go through
    // it.
    if (!display) return;
    free_source();
    if (window_picture) XRenderFreePicture(display, window_picture);
    window_picture = 0;
    display = nullptr;
    drawn = false;
    known_steps.clear();
}

bool ServerScaledWindow::show(const IndexedPicture& picture, const std::vector<PixelRect>& changes,
                              int new_width, int new_height) {
    if (!display || picture.width <= 0 || picture.height <= 0) return false;
    bool same_place = drawn && new_width == window_width && new_height == window_height &&
                      picture.width == source_width && picture.height == source_height;
    if (same_place) {
        for (const PixelRect& rect : changes) send(picture, rect);
    } else {
        PixelRect new_box = letter_box(new_width, new_height);
        Steps steps;
        if (new_box.width > 0 && new_box.height > 0)
            steps = steps_for(picture.width, picture.height, new_box);
        // An empty box leaves the default Steps, whose exact is false, so it is refused here as
        // well.
        if (!steps.exact) {
            drawn = false;  // the host's own scaling draws over what this drew
            return false;
        }
        window_width = new_width;
        window_height = new_height;
        box = new_box;
        // Steps already known come back without touching the source, which may still have another
        // size, so it is made here, before use_steps sets the transform on it.
        make_source(picture.width, picture.height);
        use_steps(steps);
        draw_bars();
        send(picture, {0, 0, picture.width, picture.height});
        drawn = true;
    }
    // Xlib holds requests back in its own buffer; without the flush the frame could wait there.
    XFlush(display);
    return true;
}

ServerScaledWindow::Steps ServerScaledWindow::steps_for(int picture_width, int picture_height,
                                                        const PixelRect& to) {
    // The box's position is left out of the key: it only shifts where the result lands.
    auto key = std::make_tuple(picture_width, picture_height, to.width, to.height);
    auto known = known_steps.find(key);
    if (known != known_steps.end()) return known->second;
    Steps steps;
    auto x = exact_filter_step(to.width, picture_width);
    auto y = exact_filter_step(to.height, picture_height);
    if (x && y) {
        steps = {true, *x, *y};
        make_source(picture_width, picture_height);
        steps.exact = probe(steps, to);
    }
    // Refusals are kept too. A refused size leaves drawn false, so each show comes back here, and
    // would otherwise probe again every frame.
    known_steps[key] = steps;
    return steps;
}

// Scales the probe's picture into a row and a column of the box's size, piece by piece, and
// reads them back: each position must show the source nearest_source gives.
bool ServerScaledWindow::probe(const Steps& steps, const PixelRect& to) {
    for (int y = 0; y < source_height; ++y)
        for (int x = 0; x < source_width; ++x)
            pixels[static_cast<size_t>(y) * source_width + x] = probe_pixel(x, y);
    send_pixels({0, 0, source_width, source_height});
    use_steps(steps);
    bool exact = true;
    // The transform scales the axes separately, so one row and one column stand for the whole box:
    // 1440 + 1080 pixels to read at 1440x1080 instead of 1555200.
    for (bool along_x : {true, false}) {
        int length = along_x ? to.width : to.height;
        int width = along_x ? length : 1, height = along_x ? 1 : length;
        Pixmap line = XCreatePixmap(display, window, width, height, 24);
        Picture into = XRenderCreatePicture(display, line, rgb_format, 0, nullptr);
        for (int at = 0; at < length; at += probe_piece) {
            int piece = std::min(probe_piece, length - at);
            int x = along_x ? at : 0, y = along_x ? 0 : at;
            // Source coordinates are given before the transform, in box positions, so they equal
            // the destination's.
            XRenderComposite(display, PictOpSrc, source, None, into, x, y, 0, 0, x, y,
                             along_x ? piece : 1, along_x ? 1 : piece);
        }
        XImage* read = XGetImage(display, line, 0, 0, width, height, AllPlanes, ZPixmap);
        for (int i = 0; read && exact && i < length; ++i) {
            int x = along_x ? i : 0, y = along_x ? 0 : i;
            uint32_t want = probe_pixel(nearest_source(x, to.width, source_width),
                                        nearest_source(y, to.height, source_height));
            // The mask drops the unused top byte.
            exact = (XGetPixel(read, x, y) & 0xffffff) == want;
        }
        // An image that could not be read counts as a failure, and a failed row is not forgotten
        // when the column matches.
        exact = exact && read;
        if (read) XDestroyImage(read);
        XRenderFreePicture(display, into);
        XFreePixmap(display, line);
    }
    return exact;
}

void ServerScaledWindow::use_steps(const Steps& steps) {
    // The matrix takes box positions to picture positions in 16.16 fixed point: 320 columns over
    // 960 need a step near a third, about 21845. It belongs to the source picture, so a newly made
    // source needs it set again.
    XTransform transform{{{steps.x, 0, 0}, {0, steps.y, 0}, {0, 0, fixed_one}}};
    XRenderSetPictureTransform(display, source, &transform);
    XRenderSetPictureFilter(display, source, FilterNearest, nullptr, 0);
}

// The server's picture of this size, and the image of the client's pixels it is filled from.
void ServerScaledWindow::make_source(int width, int height) {
    if (source && width == source_width && height == source_height) return;
    free_source();
    source_width = width;
    source_height = height;
    // The image points straight into this vector, so the vector is sized first and must not be
    // resized while the image lives.
    pixels.assign(static_cast<size_t>(width) * height, 0);
    source_pixmap = XCreatePixmap(display, window, width, height, 24);
    source = XRenderCreatePicture(display, source_pixmap, rgb_format, 0, nullptr);
    source_gc = XCreateGC(display, source_pixmap, 0, nullptr);
    image = XCreateImage(display, nullptr, 24, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                         width, height, 32, width * static_cast<int>(sizeof(uint32_t)));
    // The pixels are this machine's 32-bit words; Xlib reorders them for a server that differs.
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
}

void ServerScaledWindow::free_source() {
    if (image) {
        image->data = nullptr;  // the pixels are the vector's
        XDestroyImage(image);
    }
    // Each handle is tested and then reset, so this also works when nothing was made; make_source
    // takes a zero source as a sign to build.
    if (source_gc) XFreeGC(display, source_gc);
    if (source) XRenderFreePicture(display, source);
    if (source_pixmap) XFreePixmap(display, source_pixmap);
    image = nullptr;
    source_gc = nullptr;
    source = 0;
    source_pixmap = 0;
    source_width = source_height = 0;
}

void ServerScaledWindow::draw_bars() {
    // In a 1920x1080 window the box is 1440 wide at x 240, so the left and right bars are 240 wide
    // and the top and bottom ones have no height.
    int right = box.x + box.width, bottom = box.y + box.height;
    XRectangle bars[] = {
        {0, 0, static_cast<unsigned short>(window_width), static_cast<unsigned short>(box.y)},
        {0, static_cast<short>(bottom), static_cast<unsigned short>(window_width),
         static_cast<unsigned short>(window_height - bottom)},
        {0, static_cast<short>(box.y), static_cast<unsigned short>(box.x),
         static_cast<unsigned short>(box.height)},
        {static_cast<short>(right), static_cast<short>(box.y),
         static_cast<unsigned short>(window_width - right),
         static_cast<unsigned short>(box.height)},
    };
    XRenderColor black{0, 0, 0, 0xffff};
    XRenderFillRectangles(display, PictOpSrc, window_picture, &black, bars, 4);
}

// The rectangle's colours to the server's picture, and from there scaled into the window.
void ServerScaledWindow::send(const IndexedPicture& picture, const PixelRect& rect) {
    // The rectangle must lie inside the picture, whose size show has matched to the source's.
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const uint8_t* in = &picture.pixels[static_cast<size_t>(y) * picture.width];
        uint32_t* out = &pixels[static_cast<size_t>(y) * source_width];
        for (int x = rect.x; x < rect.x + rect.width; ++x) out[x] = picture.colours[in[x]];
    }
    // The pixmap is filled before the scaling is asked for, as the server handles requests in
    // order. Scaling reads at the position within the box and draws with the box's offset added:
    // 30 goes to 270 when box.x is 240.
    send_pixels(rect);
    PixelRect part = window_part(rect, box, source_width, source_height);
    if (part.width > 0 && part.height > 0)
        XRenderComposite(display, PictOpSrc, source, None, window_picture, part.x, part.y, 0, 0,
                         box.x + part.x, box.y + part.y, part.width, part.height);
}

void ServerScaledWindow::send_pixels(const PixelRect& rect) {
    // Xlib copies the pixels into the request, so the vector may be changed as soon as this
    // returns.
    XPutImage(display, source_pixmap, source_gc, image, rect.x, rect.y, rect.x, rect.y, rect.width,
              rect.height);
}
