// What capture built as a loaded module gives the program that loads it: the calls of
// capture/recording.h, capture/snapshot.h and capture/write_error.h.
#pragma once

#include <cstdint>
#include <string>

#include "capture/recording.h"

struct CaptureModule {
    void (*set_record_settings)(RecordSettings settings);
    bool (*write_snapshot)(const std::string& path);
    bool (*write_four_three_picture)(const std::string& path);
    void (*record_screen)(int64_t now);
    bool (*finish_recording)(int64_t end_tick);
    void (*discard_recording)();
    bool (*start_recording)(const std::string& path, int64_t tick);
    bool (*stop_recording)(int64_t tick);
    const std::string& (*recording_path)();
    int (*last_capture_error)();
};

// The name the module exports its CaptureModule under, for dlsym.
inline constexpr const char* capture_module_symbol = "capture_module";

extern "C" const CaptureModule capture_module;
