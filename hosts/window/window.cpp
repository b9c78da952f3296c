// The window host (SDL2): every mode as a 4:3 picture, scaled sharply and letter-boxed; keys
// through text input and key presses; a short square-wave tone for the bell; the host's own keys
// reported to the core. Under the saver's rules any key, mouse button or pointer motion ends the
// program and the pointer is hidden; in screen-saver mode it draws into a window that already
// exists.
//
// On X the picture is sent at its own size and scaled by the server (Render's nearest filter)
// where that gives the host's own pixels; else the host draws it itself into SDL's window
// surface (on X11 a shared-memory image), or on Wayland into shared-memory buffers of the
// window's physical pixels. Only the rectangles that changed are sent to the server: a frame
// costs what it changes, not what the window measures, and no GL driver runs at all.
#include "hosts/window/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/host_title.h"
#include "hosts/shown_picture.h"
#include "hosts/wayland/compositor_socket.h"
#include "hosts/window/frame_rate.h"
#include "hosts/window/saver_window.h"
#include "hosts/window/scaled_picture.h"
#include "hosts/window/server_scaled_window.h"
#include "hosts/window/wayland_buffers.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_size.h"
#include "platform/picture.h"
#include "platform/service_point.h"

namespace {

constexpr int fallback_refresh_hz = 60;

// The server scales each rectangle sent: one more costs a few requests, about what sixteen
// picture pixels cost to send, so changed runs of a row closer than that are sent as one.
constexpr int server_split_gap = 16;

// The bell: a PC speaker's square wave, as BASIC's BEEP sounds it.
constexpr int audio_rate_hz = 44100;
constexpr int beep_pitch_hz = 800;
constexpr double beep_seconds = 0.25;
constexpr int16_t beep_amplitude = 4000;

std::vector<int16_t> beep_samples() {
    std::vector<int16_t> samples(static_cast<size_t>(audio_rate_hz * beep_seconds));
    int half_period = audio_rate_hz / beep_pitch_hz / 2;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / half_period) % 2 == 0 ? beep_amplitude : -beep_amplitude;
    return samples;
}

Steady::duration refresh_interval(SDL_Window* window) {
    SDL_DisplayMode mode{};
    int rate = fallback_refresh_hz;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
        rate = mode.refresh_rate;
    return std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(1.0 / rate));
}

// The window events after which the window shows nothing, or the wrong size, until drawn again.
bool window_needs_redraw(Uint8 event) {
    switch (event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            return true;
        default:
            return false;
    }
}

// SDL falls back to drivers that show nothing when there is no display: a window there would
// run unseen for ever.
bool shows_nothing(const char* driver) {
    return !driver || std::string_view(driver) == "offscreen" ||
           std::string_view(driver) == "dummy";
}

// Unless the user chose the drivers, the order SDL tries them in. A session that names its
// Wayland compositor gets a native Wayland window, sharp on a HiDPI output, though SDL would
// take an X server (XWayland) first. When SDL tries Wayland with no way to a compositor, the
// Wayland library prints its own error before SDL goes on to the next driver: then SDL tries
// all of its drivers but that one.
void order_video_drivers() {
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (chosen && *chosen) return;
    const char* named = std::getenv("WAYLAND_DISPLAY");
    bool wayland_first = named && *named;
    if (!wayland_first && compositor_socket_named()) return;
    std::string drivers = wayland_first ? "wayland" : "";
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string_view name = SDL_GetVideoDriver(i);
        if (name == "wayland") continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    // Above an empty SDL_VIDEODRIVER, which SDL reads as no choice but would prefer to a hint.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
}

bool on_wayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) == "wayland";
}

// Why SDL could not open the window, and with which video driver: a driver that fails gives no
// reason of its own at times, and the driver tells the user where to look.
std::string window_failure() {
    std::string reason = SDL_GetError();
    if (reason.empty()) reason = "SDL gave no reason";
    // SDL gives a window a surface only in the pixel formats it knows: an 8-bit (PseudoColor)
    // or 30-bit X screen has none.
    if (reason == "Unknown window pixel format")
        reason += ": SDL cannot draw on this screen's depth; it can on 24 and 32-bit TrueColor";
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string tried = driver              ? std::string("SDL's ") + driver + " video driver"
                        : chosen && *chosen ? std::string("SDL's video drivers ") + chosen
                                            : "every SDL video driver";
    return "cannot open a window: " + reason + " (" + tried + ")";
}

class WindowHost final : public TitledHost {
public:
    // No clean-up here: close() runs at every end, and after a lost X connection Xlib exits
    // through the destructors, where SDL calls on the dead display would never return.
    bool open(const HostSettings& settings) {
        title = HostTitle(settings.program_name);
        show_fps = settings.show_fps;
        saver = settings.saver;
        // The platform turns signals into an orderly end itself.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The window surface as plain memory the host draws in: SDL would otherwise back it
        // with a GL texture and present the whole window each frame.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // SDL would keep the desktop's screen saver off while the window is open, so that a
        // window left open overnight kept the screen lit; only a user who asks keeps it awake.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, settings.keep_awake ? "0" : "1");
        // A window that already exists is an X window: no other video driver will do.
        in_saver_window = settings.saver_root || settings.saver_window != 0;
        if (in_saver_window) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        order_video_drivers();
        // The program may end while the server still answers a request about a window that has
        // gone: that error is no failure of the run. Set before SDL starts, so that SDL keeps
        // it as the handler it falls back to and restores when it quits.
        pass_over_x_errors();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        started = true;
        if (shows_nothing(SDL_GetCurrentVideoDriver())) {
            SDL_SetError("no display to show it on");
            return false;
        }
        bool opened = in_saver_window ? open_in_saver_window(settings) : open_own_window(settings);
        // A saver hides the pointer over its picture.
        if (opened && saver) SDL_ShowCursor(SDL_DISABLE);
        return opened;
    }

    bool open_own_window(const HostSettings& settings) {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (settings.display == "fullscreen") flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        WindowSize size = opening_size(settings);
        window = SDL_CreateWindow(settings.program_name, SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
        if (!window || !open_pixels()) return false;
        refresh = refresh_interval(window);
        if (!saver) SDL_StartTextInput();
        show_status(1, false, false);
        return true;
    }

    // The window opens on the first screen, at the scale asked for or else the largest that fits
    // it comfortably, and at most as large as the part of it windows may use: a larger one would
    // take memory for pixels nobody sees (315 MB at --scale=16). A window the user asked a scale
    // for that the screen cannot hold says so once.
    static WindowSize opening_size(const HostSettings& settings) {
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
        int scale = settings.scale > 0 ? settings.scale : comfortable_scale(usable.w, usable.h);
        WindowSize size = fitted_window_size(scale, usable.w, usable.h);
        bool lowered = size.width < four_three_width * scale;
        if (lowered && settings.scale > 1 && settings.display != "fullscreen")
            std::fprintf(stderr,
                         "%s: --scale=%d does not fit the %dx%d screen: the window is %dx%d\n",
                         settings.program_name, scale, usable.w, usable.h, size.width, size.height);
        return size;
    }

    // The server's scaling, or SDL's window surface, or on Wayland buffers of the host's own.
    bool open_pixels() {
        if (on_wayland()) {
            wayland = std::make_unique<WaylandBuffers>();
            return wayland->open(window);
        }
        open_server_scaling();
        return server || SDL_GetWindowSurface(window) != nullptr;
    }

    // The frame-rate counter is drawn in window pixels, which only the host's own scaling has.
    void open_server_scaling() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (show_fps || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            return;
        server = std::make_unique<ServerScaledWindow>();
        if (!server->open(info.info.x11.display, info.info.x11.window)) server.reset();
    }

    // The daemon's window is drawn the same way, into plain X images: SDL would have to
    // recreate a window it did not make to draw in it with OpenGL.
    bool open_in_saver_window(const HostSettings& settings) {
        uint64_t id = open_saver_window(settings.saver_root, settings.saver_window);
        if (id == 0) {
            SDL_SetError("the X display or its window 0x%llx is not there",
                         static_cast<unsigned long long>(settings.saver_window));
            return false;
        }
        window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(id)));
        if (!window || !open_pixels()) return false;
        refresh = refresh_interval(window);
        watch_for_lost_window();
        return true;
    }

    Steady::duration frame_interval() const override { return refresh; }

    // Draws what changed since the last picture and sends only those rectangles; nothing
    // when nothing changed. A window that lost what it showed is drawn whole from the picture
    // shown, which is the screen's.
    void show() override {
        if (wayland) {
            show_on_wayland();
            return;
        }
        shown.update(server ? server_split_gap : scaled.split_gap(), ChangeRuns::per_row);
        if (server && show_on_server()) return;
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) {
            shown.forget();  // what changed is drawn once there is a surface again
            return;
        }
        // A new surface (after a resize or a fullscreen toggle) holds nothing yet; an exposed
        // window lost what the server showed of it.
        if (surface != last_surface || surface->w != last_width || surface->h != last_height ||
            redraw_all)
            scaled.forget();
        last_surface = surface;
        last_width = surface->w;
        last_height = surface->h;
        redraw_all = false;
        draw(draw_target(surface));
        send_rects(surface);
    }

    // The server scales the picture where it can at the window's size; elsewhere the host's own
    // scaling draws, and each of the two draws everything when it takes over from the other.
    bool show_on_server() {
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        if (redraw_all) server->forget();
        if (!server->show(shown.picture(), shown.changed(), width, height)) return false;
        redraw_all = false;
        scaled.forget();
        return true;
    }

    // The picture's size follows the window's pixels, so a new size draws it whole by itself.
    void show_on_wayland() {
        PixelTarget target = wayland->picture(window);
        if (redraw_all) scaled.forget();
        redraw_all = false;
        shown.update(scaled.split_gap(), ChangeRuns::per_row);
        draw(target);
        wayland->present(rects);
    }

    // Draws into target what changed in the picture shown, the rectangles drawn in rects.
    void draw(const PixelTarget& target) {
        if (server) server->forget();
        rects.clear();
        scaled.draw(shown.picture(), shown.changed(), target, rects);
        if (show_fps && !rects.empty()) {
            frame_rate.count_frame();
            frame_rate.take_rate(Steady::now());
            add_frame_rate(target);
        }
    }

    // Sleeps in the event queue until an event or until.
    bool wait_input(Steady::time_point until, std::vector<HostEvent>& events) override {
        if (show_fps) show_new_frame_rate();
        // A notice leaves the title when its time is up, however long the program waits.
        until = title.wake_by(until);
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Steady::now());
        int wait_ms = static_cast<int>(std::max<int64_t>(wait.count(), 0));
        bool came = SDL_WaitEventTimeout(nullptr, wait_ms) == 1;
        if (came || wait_ms == 0) read_events(events);
        if (title.expire(Steady::now())) show_title();
        return came;
    }

    void beep() override {
        if (!audio_tried) open_audio();
        if (audio == 0) return;
        static const std::vector<int16_t> samples = beep_samples();
        SDL_ClearQueuedAudio(audio);
        SDL_QueueAudio(audio, samples.data(),
                       static_cast<Uint32>(samples.size() * sizeof(int16_t)));
    }

    void close() override {
        if (audio != 0) SDL_CloseAudioDevice(audio);
        if (staging) SDL_FreeSurface(staging);
        server.reset();
        wayland.reset();
        if (window) SDL_DestroyWindow(window);
        if (started) SDL_Quit();
        if (in_saver_window) close_saver_window();
        audio = 0;
        staging = nullptr;
        window = nullptr;
        started = false;
    }

private:
    void show_title() override { SDL_SetWindowTitle(window, title.text().c_str()); }

    // Sends the rectangles drawn in the surface (or in staging) to the window.
    void send_rects(SDL_Surface* surface) {
        if (rects.empty()) return;
        sdl_rects.clear();
        for (const PixelRect& rect : rects)
            sdl_rects.push_back({rect.x, rect.y, rect.width, rect.height});
        if (staging) {
            for (SDL_Rect& rect : sdl_rects) {
                SDL_Rect to = rect;
                SDL_BlitSurface(staging, &rect, surface, &to);
            }
        }
        SDL_UpdateWindowSurfaceRects(window, sdl_rects.data(), static_cast<int>(sdl_rects.size()));
    }

    // The counter goes over every picture drawn, which may have covered it.
    void add_frame_rate(const PixelTarget& target) {
        PixelRect drawn = frame_rate.draw(target);
        if (drawn.width > 0) rects.push_back(drawn);
    }

    // A still picture is not shown again, so a new rate is drawn on its own while the program
    // waits.
    void show_new_frame_rate() {
        if (wayland) {
            if (!frame_rate.take_rate(Steady::now())) return;
            rects.clear();
            add_frame_rate(wayland->picture(window));
            wayland->present(rects);
            return;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface || !frame_rate.take_rate(Steady::now())) return;
        rects.clear();
        add_frame_rate(draw_target(surface));
        send_rects(surface);
    }

    void read_events(std::vector<HostEvent>& events) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event, events);
        if (in_saver_window && (saver_window_lost() || saver_input_came()))
            events.push_back({HostEventKind::quit, {}});
    }

    // The surface itself when its pixels are 0xXXRRGGBB, as on every 24-bit X visual; else a
    // buffer of that form, blitted onto the surface rectangle by rectangle.
    PixelTarget draw_target(SDL_Surface* surface) {
        Uint32 format = surface->format->format;
        if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
            if (staging) SDL_FreeSurface(staging);
            staging = nullptr;
            return {static_cast<uint32_t*>(surface->pixels), surface->pitch, surface->w,
                    surface->h};
        }
        if (!staging || staging->w != surface->w || staging->h != surface->h) {
            if (staging) SDL_FreeSurface(staging);
            staging = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                     SDL_PIXELFORMAT_RGB888);
            scaled.forget();
        }
        return {static_cast<uint32_t*>(staging->pixels), staging->pitch, staging->w, staging->h};
    }

    void handle(const SDL_Event& event, std::vector<HostEvent>& events) {
        switch (event.type) {
            case SDL_QUIT:
                events.push_back({HostEventKind::quit, {}});
                break;
            case SDL_KEYDOWN:
            case SDL_MOUSEBUTTONDOWN:
                if (saver)
                    events.push_back({HostEventKind::quit, {}});
                else if (event.type == SDL_KEYDOWN)
                    handle_key(event.key, events);
                break;
            case SDL_MOUSEMOTION:
                if (saver && pointer_moved(event.motion))
                    events.push_back({HostEventKind::quit, {}});
                break;
            case SDL_TEXTINPUT:
                if (saver) break;
                for (PcKey key :
                     translate_typed_text(event.text.text, typed_scancode, typed_modifiers))
                    events.push_back({HostEventKind::key, key});
                typed_scancode = SDL_SCANCODE_UNKNOWN;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_ENTER) pointer_at.reset();
                if (window_needs_redraw(event.window.event)) {
                    redraw_all = true;
                    events.push_back({HostEventKind::redraw, {}});
                }
                break;
            default:
                break;
        }
    }

    // Whether the pointer moved from where it was last seen in the window. SDL reports where the
    // pointer is when it enters the window, also when the window opened beneath a pointer at
    // rest: that first report is where it rests, not motion.
    bool pointer_moved(const SDL_MouseMotionEvent& motion) {
        SDL_Point now{motion.x, motion.y};
        bool moved = pointer_at && (pointer_at->x != now.x || pointer_at->y != now.y);
        pointer_at = now;
        return moved;
    }

    void handle_key(const SDL_KeyboardEvent& key_event, std::vector<HostEvent>& events) {
        // The text this press types comes next, as its own event.
        typed_scancode = key_event.keysym.scancode;
        typed_modifiers = key_event.keysym.mod;
        WindowKey key = translate_window_key(key_event.keysym.sym, key_event.keysym.mod);
        bool host_key =
            key.toggle_fullscreen || (key.event && key.event->kind != HostEventKind::key);
        if (host_key && key_event.repeat) return;  // a held host key acts once
        if (key.toggle_fullscreen) toggle_fullscreen(events);
        if (key.event) events.push_back(*key.event);
    }

    void toggle_fullscreen(std::vector<HostEvent>& events) {
        bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        redraw_all = true;
        events.push_back({HostEventKind::redraw, {}});
    }

    // No audio device means a silent bell, not an error: the sound libraries' complaints while
    // SDL looks for a device are kept off standard error.
    void open_audio() {
        audio_tried = true;
        std::fflush(stderr);
        int saved_stderr = dup(STDERR_FILENO);
        int null_device = ::open("/dev/null", O_WRONLY);
        if (null_device >= 0) dup2(null_device, STDERR_FILENO);
        open_audio_device();
        if (saved_stderr >= 0) dup2(saved_stderr, STDERR_FILENO);
        for (int fd : {saved_stderr, null_device})
            if (fd >= 0) ::close(fd);
    }

    void open_audio_device() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec wanted{};
        wanted.freq = audio_rate_hz;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (audio != 0) SDL_PauseAudioDevice(audio, 0);
    }

    bool started = false;
    bool saver = false;                   // the saver's rules
    bool in_saver_window = false;         // drawn in an X window that already exists
    std::optional<SDL_Point> pointer_at;  // where the pointer was last seen in the window
    bool show_fps = false;
    FrameRateCounter frame_rate;
    SDL_Window* window = nullptr;
    SDL_Surface* staging = nullptr;              // only for a surface not of 0xXXRRGGBB pixels
    std::unique_ptr<WaylandBuffers> wayland;     // only on Wayland, in place of the surface
    std::unique_ptr<ServerScaledWindow> server;  // only on X with Render, before the surface
    ShownPicture shown;
    ScaledPicture scaled;
    std::vector<PixelRect> rects;
    std::vector<SDL_Rect> sdl_rects;
    // The surface last drawn in, and whether the whole window must be drawn again.
    SDL_Surface* last_surface = nullptr;
    int last_width = 0;
    int last_height = 0;
    bool redraw_all = true;
    Steady::duration refresh{};
    // The key press the next text input comes from.
    SDL_Scancode typed_scancode = SDL_SCANCODE_UNKNOWN;
    uint16_t typed_modifiers = 0;
    bool audio_tried = false;
    SDL_AudioDeviceID audio = 0;
};

}  // namespace

HostOpening make_window_host(const HostSettings& settings) {
    auto host = std::make_unique<WindowHost>();
    if (!host->open(settings)) return {nullptr, window_failure()};
    // Set once SDL has its connection, so that SDL's own set-up cannot replace the handler.
    if (settings.display_lost) call_when_display_lost(settings.display_lost);
    return {std::move(host), {}};
}
