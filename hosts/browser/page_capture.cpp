/*
 * Turns the screen into RGBA bytes for the page to save, and passes a finished recording to the
 * page by its path; both cross into JavaScript through Module.page.
 */
#include "hosts/browser/page_capture.h"

#include <emscripten.h>

#include <vector>

#include "capture/recording.h"
#include "platform/picture.h"

// The page's side is page.js (Module.page).

// Encodes width x height RGBA bytes as PNG and downloads it as name.
EM_JS(void, page_save_picture, (const uint8_t* rgba, int width, int height, const char* name), {
    Module.page.savePicture(HEAPU8.slice(rgba, rgba + width * height * 4), width, height,
                            UTF8ToString(name));
});

EM_JS(void, page_hand_over, (const char* path), { Module.page.handOver(UTF8ToString(path)); });

namespace {

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
std::string file_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

bool save_page_screenshot(const std::string& path) {
    IndexedPicture screen, picture;
    take_screen_picture(screen);
    stretch_to_four_three(screen, picture);
    std::vector<uint8_t> rgba;
    rgba.reserve(picture.pixels.size() * 4);
    for (uint8_t index : picture.pixels) {
        uint32_t rgb = picture.colours[index];
        rgba.insert(rgba.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                 static_cast<uint8_t>(rgb), 0xFF});
    }
    // HEAPU8.slice copies the bytes before savePicture gets them, so rgba may be freed when this
    // returns.
    page_save_picture(rgba.data(), picture.width, picture.height, file_name_of(path).c_str());
    return true;
}

bool stop_page_recording(int64_t tick) {
    // The path is fetched while the recording still runs, and a failed stop hands nothing over.
    std::string path = recording_path();
    if (!stop_recording(tick)) return false;
    hand_over_file(path);
    return true;
}

void hand_over_file(const std::string& path) { page_hand_over(path.c_str()); }
