// The whole host option parser on arbitrary command lines: the bytes split at NUL into the
// arguments, the first of them the value of XSCREENSAVER_WINDOW (empty for unset). An accepted
// command line is within every option's bounds; a refused one says why.
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/parse_options.h"
#include "launcher/settle_saver.h"

namespace {

std::vector<std::string> split_at_nul(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    return parts;
}

void check_accepted(const HostOptions& options) {
    if (options.scale < 1 || options.scale > 16) abort();
    if (!(options.speed >= 0.1 && options.speed <= 100)) abort();
    if (options.start_seconds && (*options.start_seconds < 0 || *options.start_seconds >= 86400))
        abort();
    if (options.run_ticks && *options.run_ticks < 0) abort();
    for (size_t i = 1; i < options.keys.size(); ++i)
        if (options.keys[i].tick < options.keys[i - 1].tick) abort();
    for (const std::string& part : options.tail)
        if (part == "-root" || part == "-window-id") abort();  // taken wherever they stand
    if (options.saver == SaverTarget::window && options.window_id == 0) abort();
    if (options.saver != SaverTarget::none && options.display != "window") abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts = split_at_nul(data, size);
    std::string daemon_window = parts[0];
    parts[0] = "tavik";
    std::vector<char*> argv;
    for (std::string& part : parts) argv.push_back(part.data());
    argv.push_back(nullptr);
    HostOptions options;
    std::string error = parse_host_options(static_cast<int>(parts.size()), argv.data(), options);
    if (error.empty())
        error =
            settle_saver_window(options, daemon_window.empty() ? nullptr : daemon_window.c_str());
    if (!error.empty()) return 0;
    check_accepted(options);
    return 0;
}
