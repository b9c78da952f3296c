// Sets the host options the platform's service points read, as if the program had been started
// with args after its name. reset_machine() puts the defaults back, so a test sets them after it.
// Returns the parse error, "" when args are good; options receives what was parsed.
#pragma once

#include <string>
#include <vector>

#include "platform/options.h"

inline std::string set_host_args(std::vector<std::string> args, HostOptions& options) {
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return parse_host_options(static_cast<int>(args.size()), argv.data(), options);
}

inline std::string set_host_args(std::vector<std::string> args) {
    HostOptions options;
    return set_host_args(std::move(args), options);
}
