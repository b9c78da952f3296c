// The window host (SDL2): every mode as a 4:3 picture, scaled sharply and letter-boxed; keys
// through text input and key presses; a short square-wave tone for the bell. The host's own keys
// save screenshots, freeze the machine and change its speed. In screen-saver mode it draws into
// a window that already exists, and any key or mouse button ends the program.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/host/picture.h"
#include "platform/host/saver_window.h"
#include "platform/host/snapshot.h"
#include "platform/machine.h"
#include "platform/service.h"

namespace {

using Steady = std::chrono::steady_clock;

// The picture every mode fills: 4:3, the 640x480 mode pixel for pixel.
constexpr int picture_width = 640;
constexpr int picture_height = 480;
constexpr int fallback_refresh_hz = 60;
// Events are looked at no more often than this outside waits, so busy service points stay cheap.
constexpr auto pump_interval = std::chrono::milliseconds(1);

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

// A screenshot's file: the program's name and the local time, and a number when that is taken.
std::string screenshot_path(const std::string& folder, const char* program) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path base =
        std::filesystem::path(folder) / (std::string(program) + "-" + stamp);
    std::string path = base.string() + ".png";
    std::error_code ignored;
    for (int n = 2; std::filesystem::exists(path, ignored); ++n)
        path = base.string() + "-" + std::to_string(n) + ".png";
    return path;
}

// The title shows what the host keys changed: the clock's speed, and a frozen machine.
std::string window_title(const char* program, double speed, bool frozen) {
    std::string notes;
    if (speed != 1) {
        char text[32];
        std::snprintf(text, sizeof text, "speed %gx", speed);
        notes = text;
    }
    if (frozen) notes += std::string(notes.empty() ? "" : ", ") + "frozen: F9 resumes";
    return notes.empty() ? program : std::string(program) + " (" + notes + ")";
}

class WindowHost final : public Host {
public:
    // No clean-up here: close() runs at every end, and after a lost X connection Xlib exits
    // through the destructors, where SDL calls on the dead display would never return.
    bool open(const HostSettings& settings) {
        program_name = settings.program_name;
        screenshot_folder = settings.screenshot_folder;
        // The platform turns signals into an orderly end itself.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A window that already exists is an X window: no other video driver will do.
        bool in_saver_window = settings.saver_root || settings.saver_window != 0;
        if (in_saver_window) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        started = true;
        if (in_saver_window) return open_in_saver_window(settings);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (settings.display == DisplayKind::fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        int scale = std::max(settings.scale, 1);
        window = SDL_CreateWindow(settings.program_name, SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, picture_width * scale,
                                  picture_height * scale, flags);
        if (!window) return false;
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) return false;
        SDL_RenderSetLogicalSize(renderer, picture_width, picture_height);
        frame_interval = refresh_interval(window);
        SDL_StartTextInput();
        update_title();
        return true;
    }

    // The daemon's window is drawn with the software renderer into plain X images: SDL would
    // have to recreate a window it did not make to draw in it with OpenGL.
    bool open_in_saver_window(const HostSettings& settings) {
        saver = true;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        uint64_t id = open_saver_window(settings.saver_root, settings.saver_window);
        if (id == 0) return false;
        window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(id)));
        if (!window) return false;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) return false;
        SDL_RenderSetLogicalSize(renderer, picture_width, picture_height);
        frame_interval = refresh_interval(window);
        watch_for_lost_window();
        return true;
    }

    void present(bool force) override {
        bool changed = machine.screen_writes != shown_writes || !texture;
        if (!changed && !exposed && !force) return;
        if (!force && Steady::now() - last_present < frame_interval) return;
        if (changed) update_texture();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        last_present = Steady::now();
        exposed = false;
    }

    void pump_input() override {
        auto now = Steady::now();
        if (now - last_pump < pump_interval) return;
        last_pump = now;
        read_events();
        hold_while_frozen();
    }

    // Sleeps in the event queue; a picture still to be shown wakes it when its frame is due.
    void wait_input(int64_t timeout_us) override {
        auto deadline = Steady::now() + std::chrono::microseconds(timeout_us);
        for (;;) {
            present(false);
            auto now = Steady::now();
            auto until = deadline;
            if (frame_pending()) until = std::min(deadline, last_present + frame_interval);
            if (until <= now && until == deadline) return;
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max<int64_t>(wait.count(), 0))) == 1) {
                read_events();
                hold_while_frozen();
                return;
            }
        }
    }

    void beep() override {
        if (!audio_tried) open_audio();
        if (audio == 0) return;
        static const std::vector<int16_t> samples = beep_samples();
        SDL_ClearQueuedAudio(audio);
        SDL_QueueAudio(audio, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
    }

    void close() override {
        if (audio != 0) SDL_CloseAudioDevice(audio);
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (started) SDL_Quit();
        if (saver) close_saver_window();
        audio = 0;
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
        started = false;
    }

private:
    void read_events() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
        // The daemon's SIGTERM usually comes with its window's end: the signal's end wins.
        if (saver && (saver_window_lost() || saver_input_came())) {
            end_on_signal();
            switch_off(0);
        }
    }

    // A frozen machine waits here, inside a service point, with its clock held: only the host's
    // keys work, and closing the window or a signal still ends the program.
    void hold_while_frozen() {
        constexpr int poll_ms = 50;
        while (frozen) {
            end_on_signal();
            present(false);
            if (SDL_WaitEventTimeout(nullptr, poll_ms) == 1) read_events();
        }
    }

    void set_frozen(bool now_frozen) {
        frozen = now_frozen;
        set_clock_paused(frozen);
        update_title();
    }

    void update_title() {
        SDL_SetWindowTitle(window, window_title(program_name, clock_speed(), frozen).c_str());
    }

    void save_screenshot() {
        std::string path = screenshot_path(screenshot_folder, program_name);
        if (write_snapshot(path))
            std::fprintf(stderr, "%s: screenshot %s\n", program_name, path.c_str());
        else
            std::fprintf(stderr, "%s: cannot write %s\n", program_name, path.c_str());
    }

    bool frame_pending() const { return machine.screen_writes != shown_writes || exposed; }

    void update_texture() {
        draw_screen_picture(picture);
        if (!texture || picture.width != texture_width || picture.height != texture_height) {
            if (texture) SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, picture.width, picture.height);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
            texture_width = picture.width;
            texture_height = picture.height;
        }
        SDL_UpdateTexture(texture, nullptr, picture.pixels.data(),
                          picture.width * static_cast<int>(sizeof(uint32_t)));
        shown_writes = machine.screen_writes;
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT: switch_off(0);
            case SDL_KEYDOWN:
            case SDL_MOUSEBUTTONDOWN:
                if (saver) switch_off(0);
                if (event.type == SDL_KEYDOWN) handle_key(event.key);
                break;
            case SDL_TEXTINPUT:
                if (frozen) break;  // keys stop with the machine
                for (PcKey key : translate_text_input(event.text.text)) push_key(key.ascii, key.scan);
                break;
            case SDL_WINDOWEVENT: exposed = true; break;
            default: break;
        }
    }

    void handle_key(const SDL_KeyboardEvent& key_event) {
        WindowKey key = translate_window_key(key_event.keysym.sym, key_event.keysym.mod);
        if (key.action == WindowKeyAction::deliver) {
            if (!frozen) push_key(key.key.ascii, key.key.scan);
            return;
        }
        if (key_event.repeat) return;  // a held host key acts once
        switch (key.action) {
            case WindowKeyAction::toggle_fullscreen: toggle_fullscreen(); break;
            case WindowKeyAction::screenshot: save_screenshot(); break;
            case WindowKeyAction::freeze: set_frozen(!frozen); break;
            case WindowKeyAction::slower:
            case WindowKeyAction::faster:
                if (clock_is_virtual()) break;  // virtual time follows the program, not a rate
                set_clock_speed(stepped_speed(clock_speed(), key.action));
                update_title();
                break;
            default: break;
        }
    }

    void toggle_fullscreen() {
        bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        exposed = true;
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
    const char* program_name = "";
    std::string screenshot_folder;
    bool saver = false;
    bool frozen = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_width = 0;
    int texture_height = 0;
    ScreenPicture picture;
    uint64_t shown_writes = 0;
    bool exposed = true;
    Steady::time_point last_present{};
    Steady::time_point last_pump{};
    Steady::duration frame_interval{};
    bool audio_tried = false;
    SDL_AudioDeviceID audio = 0;
};

}  // namespace

std::unique_ptr<Host> make_window_host(const HostSettings& settings) {
    auto host = std::make_unique<WindowHost>();
    if (!host->open(settings)) return nullptr;
    return host;
}
