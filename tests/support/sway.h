// Wayland tests under a headless sway: the compositor with its outputs, a virtual keyboard kept
// open for the whole session, programs run on it, keys typed by wtype and each output's picture
// taken by grim. sway will not run as root, so a test run as root runs the compositor and every
// client as nobody, in folders that nobody owns.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/png_reader.h"
#include "support/program_copy.h"
#include "support/temp_dir.h"

class HeadlessSway {
public:
    // sway with one output, HEADLESS-1, at width x height and scale 1; floating windows keep the
    // size they ask for. ready() says whether it came up, why_not() why it did not.
    HeadlessSway(int width = 1280, int height = 960) {
        std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
        std::filesystem::create_directory(runtime_);
        std::filesystem::create_directory(files_);
        ::chmod(runtime_.c_str(), 0700);
        give_to_user(runtime_);
        give_to_user(files_);
        std::ofstream config(dir_ / "sway.conf");
        config << "for_window [title=\".*\"] floating enable\n"
               << "output HEADLESS-1 resolution " << width << "x" << height << "\n"
               << "focus_follows_mouse no\n";
        config.close();
        ::chmod((dir_ / "sway.conf").c_str(), 0644);
        compositor_ = start("/usr/bin/sway", {"-c", (dir_ / "sway.conf").string()},
                            {{"WLR_BACKENDS", "headless"},
                             {"WLR_RENDERER", "pixman"},
                             {"WLR_LIBINPUT_NO_DEVICES", "1"}});
        if (!wait_for_sockets()) return;
        keyboard_ = start("/usr/bin/wtype", {"-s", "3600000", "a"});
        if (!wait_for_keyboard()) return;
        ready_ = true;
    }
    ~HeadlessSway() { end(); }
    // Ends the compositor, as a session that ends does, under the clients still running.
    void end() {
        keyboard_.reset();
        if (compositor_) {
            compositor_->send(SIGTERM);
            compositor_->wait_for_end(std::chrono::seconds(10));
        }
        compositor_.reset();
    }
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    bool ready() const { return ready_; }
    const std::string& why_not() const { return why_not_; }
    // A folder the compositor's user owns: copies of the programs and their data go here, as
    // the build folder may not be open to that user.
    const std::filesystem::path& files() const { return files_; }
    // Gives path, made by the test, to the compositor's user.
    static void give_to_user(const std::filesystem::path& path) {
        if (geteuid() == 0) [[maybe_unused]]
            int ignored = ::chown(path.c_str(), nobody, nobody);
    }
    // Copies file into files() for the compositor's user, executable when executable is set.
    std::filesystem::path copy_in(const std::filesystem::path& file,
                                  bool executable = false) const {
        std::filesystem::path copy = files_ / file.filename();
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        ::chmod(copy.c_str(), executable ? 0755 : 0644);
        give_to_user(copy);
        return copy;
    }

    // Copies a program and its modules into files() for the compositor's user.
    std::filesystem::path copy_program_in(const std::filesystem::path& binary) const {
        std::filesystem::path copy = copy_program(binary, files_);
        give_to_user(copy);
        return copy;
    }

    // binary with args as the compositor's user, in files(), with the session's environment and
    // the variables of environment; killed with the object if it still runs.
    std::unique_ptr<ChildProcess> start(const std::string& binary,
                                        const std::vector<std::string>& args,
                                        const Environment& environment = {}) const {
        std::vector<std::string> line = as_user();
        line.insert(line.end(), {"/usr/bin/env", "-i"});
        for (const auto& [name, value] : session_environment()) line.push_back(name + "=" + value);
        for (const auto& [name, value] : environment) line.push_back(name + "=" + value);
        line.push_back(binary);
        line.insert(line.end(), args.begin(), args.end());
        std::string first = line.front();
        line.erase(line.begin());
        return std::make_unique<ChildProcess>(first, line, files_);
    }
    // Runs binary with args as start() does, to its end; its exit status and standard output.
    RunResult run(const std::string& binary, const std::vector<std::string>& args) const {
        auto child = start(binary, args);
        RunResult result;
        result.status = child->wait_for_end(std::chrono::seconds(30)).value_or(-1);
        result.out = child->output();
        result.err = child->errors();
        return result;
    }
    // A swaymsg command (or "-t get_outputs" and the like): its standard output, nothing when
    // it failed.
    std::optional<std::string> swaymsg(const std::vector<std::string>& args) const {
        std::vector<std::string> line{"-s", ipc_socket_.string()};
        line.insert(line.end(), args.begin(), args.end());
        RunResult result = run("/usr/bin/swaymsg", line);
        if (result.status != 0) return std::nullopt;
        return result.out;
    }
    // Adds an output, HEADLESS-N, and sets it up with the output commands given ("scale 2");
    // true once it has a workspace, where a window can open.
    bool add_output(const std::string& name, const std::vector<std::string>& commands) const {
        if (!swaymsg({"create_output"})) return false;
        for (const std::string& command : commands)
            if (!swaymsg({"output", name, command})) return false;
        return wait_for_workspace(name, false);
    }
    // Focuses output, so that the next window opens there; true once its workspace has the
    // focus (sway answers the command before it moves the focus at times).
    bool focus_output(const std::string& name) const {
        return swaymsg({"focus", "output", name}) && wait_for_workspace(name, true);
    }
    // Types keys (wtype's arguments: "q", or "-k", "Escape") to the focused client.
    bool type(const std::vector<std::string>& keys) const {
        return run("/usr/bin/wtype", keys).status == 0;
    }
    // The output's physical pixels as grim takes them; false when grim could not.
    bool picture(const std::string& output, PngImage& image) const {
        std::string file = (files_ / ("grim-" + output + ".png")).string();
        if (run("/usr/bin/grim", {"-o", output, file}).status != 0) return false;
        return read_png(file, image);
    }
    // Waits until the picture of output satisfies shown, looking again and again for up to
    // timeout; the last picture taken stays in image.
    template <class Shown>
    bool wait_for_picture(const std::string& output, Shown shown, PngImage& image,
                          std::chrono::seconds timeout = std::chrono::seconds(30)) const {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (picture(output, image) && shown(image)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The variables that reach the compositor: the environment a client of it needs.
    Environment session_environment() const {
        return {{"XDG_RUNTIME_DIR", runtime_.string()},
                {"WAYLAND_DISPLAY", wayland_socket_},
                {"HOME", files_.string()},
                {"XDG_CONFIG_HOME", (files_ / ".config").string()},
                {"PATH", "/usr/bin:/bin"},
                {"SDL_AUDIODRIVER", "dummy"},
                {"ASAN_OPTIONS", asan_options()}};
    }

private:
    static constexpr uid_t nobody = 65534;

    // SDL's and Wayland's libraries keep memory past the end that leak checks cannot tell from
    // ours; the headless runs of the same programs keep checking.
    static std::string asan_options() {
        const char* options = std::getenv("ASAN_OPTIONS");
        return std::string(options ? options : "") + ":detect_leaks=0";
    }
    static std::vector<std::string> as_user() {
        if (geteuid() != 0) return {};
        return {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody),
                "--regid=" + std::to_string(nobody), "--clear-groups"};
    }

    // Waits for a workspace on output, one with the focus when focused is set. sway writes a
    // workspace's output before whether it has the focus.
    bool wait_for_workspace(const std::string& output, bool focused) const {
        for (int attempt = 0; attempt < 500; ++attempt) {
            std::optional<std::string> spaces = swaymsg({"-t", "get_workspaces"});
            size_t at = spaces ? spaces->find("\"output\": \"" + output + "\"") : std::string::npos;
            size_t focus = at == std::string::npos ? at : spaces->find("\"focused\": ", at);
            if (focus != std::string::npos &&
                (!focused || spaces->compare(focus + 11, 4, "true") == 0))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // sway names its Wayland socket and its IPC socket in the runtime folder once it listens.
    bool wait_for_sockets() {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
                std::string name = entry.path().filename().string();
                if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
                    wayland_socket_ = name;
                if (name.rfind("sway-ipc.", 0) == 0) ipc_socket_ = entry.path();
            }
            if (!wayland_socket_.empty() && !ipc_socket_.empty() && swaymsg({"-t", "get_version"}))
                return true;
            if (compositor_->wait_for_end(std::chrono::milliseconds(20))) {
                why_not_ = "sway ended at its start: " + compositor_->errors();
                return false;
            }
        }
        why_not_ = "sway made no sockets in 20 s: " + compositor_->errors();
        return false;
    }
    // A client binds a keyboard only when the seat has one, so the session's keyboard must be
    // there before the first client starts.
    bool wait_for_keyboard() {
        for (int attempt = 0; attempt < 500; ++attempt) {
            std::optional<std::string> seats = swaymsg({"-t", "get_seats"});
            if (seats && seats->find("\"keyboard\"") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        why_not_ = "the seat got no keyboard from wtype";
        return false;
    }

    TempDir dir_;
    std::filesystem::path runtime_ = dir_ / "runtime";
    std::filesystem::path files_ = dir_ / "files";
    std::unique_ptr<ChildProcess> compositor_;
    std::unique_ptr<ChildProcess> keyboard_;
    std::string wayland_socket_;
    std::filesystem::path ipc_socket_;
    bool ready_ = false;
    std::string why_not_;
};
