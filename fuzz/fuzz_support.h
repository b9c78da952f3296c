// What the fuzz targets share: a private working folder, files written from the fuzzer's bytes,
// and running a platform call that may end in an error stop.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/file_channels.h"
#include "platform/program.h"

// Each fuzzing process works in a folder of its own, so parallel jobs never share tavik.cfg; the
// folder goes when the process ends.
inline void enter_private_folder() {
    static std::string folder;
    if (!folder.empty()) return;
    // A memory-backed folder where there is one: saves sync their file, which a disk makes slow.
    folder =
        access("/dev/shm", W_OK) == 0 ? "/dev/shm/tavik-fuzz-XXXXXX" : "/tmp/tavik-fuzz-XXXXXX";
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

inline void write_file(const char* name, const uint8_t* data, size_t size) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Runs the call; an error stop is one of its ordinary outcomes. Channels are closed afterwards,
// as the end of a program closes them.
template <typename Call>
void run_stopping(Call call) {
    try {
        call();
    } catch (const ProgramEnd&) {
    }
    close_all_files();
}
