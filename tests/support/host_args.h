// Starts a test's run as if the program had been started with args after its name: the command
// line parsed as the launcher parses it, and what the machine and capture see of it handed over
// as the launcher hands it. Returns the parse error, "" when args are good (nothing is handed
// over then); options receives what was parsed.
#pragma once

#include <string>
#include <vector>

#include "capture/recording.h"
#include "launcher/host_options.h"
#include "launcher/parse_options.h"
#include "platform/quick_service_point.h"
#include "platform/run_settings.h"

inline std::string set_host_args(std::vector<std::string> args, HostOptions& options) {
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string error = parse_host_options(static_cast<int>(args.size()), argv.data(), options);
    if (!error.empty()) return error;
    set_run_settings(run_settings_from(options, ""));
    set_record_settings(record_settings_from(options, "test"));
    renew_service_point();
    return "";
}

inline std::string set_host_args(std::vector<std::string> args) {
    HostOptions options;
    return set_host_args(std::move(args), options);
}
