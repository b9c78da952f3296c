// The browser host: every mode drawn into the page's canvas at its own resolution, which the page
// scales sharply to a letter-boxed 4:3 picture; keys from the page; the bell through Web Audio;
// saves kept in the browser's storage. The program's loops run as they are: its waits, and its
// busy service points once a frame, hand the browser a turn (Asyncify unwinds to the page and
// comes back), so the page keeps drawing and taking keys.
#include "hosts/browser/browser.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/browser/browser_keys.h"
#include "hosts/browser/canvas_changes.h"
#include "platform/clock_state.h"
#include "platform/picture.h"
#include "platform/service_point.h"

// The page's side is page.js (Module.page); these are the calls into it.

// Puts the rectangles (x, y, width, height each) of the picture (RGBA bytes) on the canvas.
EM_JS(void, page_present, (const uint8_t* rgba, int width, int height, const int* rects, int count),
      {
          Module.page.present(rgba, width, height,
                              HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
      });

// Gives the browser a turn for at most milliseconds, ended early by a key press or a canvas given
// back empty; 1 when one came. The wait may end up to slack milliseconds late.
EM_ASYNC_JS(int, page_wait, (double milliseconds, double slack),
            { return await Module.page.wait(milliseconds, slack); });

EM_JS(int, page_key_waiting, (), { return Module.page.keys.length > 0 ? 1 : 0; });

// 1 once after the canvas lost what it showed and came back empty.
EM_JS(int, page_take_redraw, (), {
    const redraw = Module.page.redraw;
    Module.page.redraw = false;
    return redraw ? 1 : 0;
});

// Writes the name of the oldest key press into name (NUL-terminated), or returns 0 for none.
EM_JS(int, page_next_key, (char* name, int size), {
    if (Module.page.keys.length == 0) return 0;
    stringToUTF8(Module.page.keys.shift(), name, size);
    return 1;
});

EM_JS(void, page_beep, (), { Module.page.beep(); });
EM_JS(void, page_status, (const char* text, int frozen),
      { Module.page.status(UTF8ToString(text), frozen != 0); });
EM_JS(void, page_store, (const char* path), { Module.page.store(UTF8ToString(path)); });
EM_JS(void, page_end, (), { Module.page.end(); });
EM_JS(void, page_host_made, (), { Module.page.hostMade = true; });

namespace {

// The page presents at the display's rate; this is the most the core asks of it.
constexpr auto frame = std::chrono::microseconds(1000000 / 60);
constexpr int longest_key_name = 64;
using Milliseconds = std::chrono::duration<double, std::milli>;

// How much later than until a wait may end and the program still find the tick it would find at
// until: up to the next tick boundary. None on the virtual clock, which the wall never reaches.
Milliseconds tick_slack(Steady::time_point until, Steady::time_point now) {
    std::chrono::microseconds to_boundary{microseconds_to_tick(ticks_since_start(until) + 1)};
    return std::max<Milliseconds>(now + to_boundary - until, {});
}

class BrowserHost final : public Host {
public:
    Steady::duration frame_interval() const override { return frame; }

    // Puts only what changed on the canvas; nothing at all when nothing did.
    void show() override {
        const std::vector<PixelRect>& rects = changes.take();
        if (rects.empty()) return;
        static_assert(sizeof(PixelRect) == 4 * sizeof(int));  // x, y, width, height
        const IndexedPicture& picture = changes.picture();
        page_present(reinterpret_cast<const uint8_t*>(changes.rgba().data()), picture.width,
                     picture.height, reinterpret_cast<const int*>(rects.data()),
                     static_cast<int>(rects.size()));
    }

    // A wait, or a frame's time since the last turn, gives the browser a turn; a busy service
    // point in between only looks at the keys already queued.
    bool wait_input(Steady::time_point until, std::vector<HostEvent>& events) override {
        Steady::time_point now = Steady::now();
        bool came;
        if (until > now || now - last_turn >= frame) {
            Milliseconds wait = std::max(until - now, {});
            came = page_wait(wait.count(), tick_slack(until, now).count()) != 0;
            last_turn = Steady::now();
        } else {
            came = page_key_waiting() != 0;
        }
        read_keys(events);
        if (page_take_redraw() != 0) {
            changes.forget();
            events.push_back({HostEventKind::redraw, {}});
        }
        return came;
    }

    void beep() override { page_beep(); }

    void show_status(double speed, bool frozen, bool recording) override {
        page_status(host_status_text(speed, frozen, recording).c_str(), frozen ? 1 : 0);
    }

    void file_replaced(const std::string& path) override { page_store(path.c_str()); }

    // The screen the program leaves behind stays on the page, with a way to start again.
    void close() override {
        show();
        page_end();
    }

private:
    void read_keys(std::vector<HostEvent>& events) {
        char name[longest_key_name];
        while (page_next_key(name, sizeof name))
            for (const HostEvent& event : translate_page_key(name)) events.push_back(event);
    }

    CanvasChanges changes;
    Steady::time_point last_turn = Steady::now();
};

}  // namespace

// From here on the host's close ends the page.
HostOpening make_browser_host(const HostSettings&) {
    // emscripten's C library starts with a umask of 0777, which would make every new file (a
    // recording) one that no one may read, the page included.
    umask(022);
    page_host_made();
    return {std::make_unique<BrowserHost>(), {}};
}
