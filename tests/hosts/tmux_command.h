// Runs tmux on a server of its own socket and returns what it printed.
#pragma once

#include <cstdio>
#include <string>

inline std::string run_tmux(const std::string& socket, const std::string& arguments) {
    std::string command = "tmux -L " + socket + " -f /dev/null " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char bytes[4096];
        size_t count;
        while ((count = fread(bytes, 1, sizeof bytes, pipe)) > 0) out.append(bytes, count);
        pclose(pipe);
    }
    return out;
}
