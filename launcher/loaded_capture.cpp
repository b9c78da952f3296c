// Capture as the programs link it: its calls, answered by the capture module, which is loaded
// only when a run first writes a picture or a recording, so a run that writes none loads no
// libpng and none of capture's code.
#include <cerrno>
#include <cstdio>
#include <utility>

#include "capture/capture_module.h"
#include "capture/recording.h"
#include "capture/snapshot.h"
#include "capture/write_error.h"
#include "launcher/modules.h"

namespace {

RecordSettings requested;
const CaptureModule* loaded = nullptr;
bool load_failed = false;

// The module, loaded at the first call that needs it; null when it cannot be, which is said once
// on standard error with the file and why.
const CaptureModule* capture() {
    if (loaded || load_failed) return loaded;
    ModuleEntry module = load_module("capture", capture_module_symbol);
    if (!module.entry) {
        load_failed = true;
        std::fprintf(stderr, "%s: %s\n", requested.program.c_str(), module.failure.c_str());
        return nullptr;
    }
    loaded = static_cast<const CaptureModule*>(module.entry);
    loaded->set_record_settings(requested);
    return loaded;
}

// A write the module answered false for, or could not be asked: its reason kept where the
// program's last_capture_error reads it.
bool failed_write(const CaptureModule* module) {
    note_capture_error(module ? module->last_capture_error() : ELIBACC);
    return false;
}

}  // namespace

void set_record_settings(RecordSettings settings) {
    requested = std::move(settings);
    if (loaded) loaded->set_record_settings(requested);
}

bool write_snapshot(const std::string& path) {
    const CaptureModule* module = capture();
    return module && module->write_snapshot(path) ? true : failed_write(module);
}

bool write_four_three_picture(const std::string& path) {
    const CaptureModule* module = capture();
    return module && module->write_four_three_picture(path) ? true : failed_write(module);
}

// Before the module is loaded no recording runs: --record loads it at the first frame.
void record_screen(int64_t now) {
    if (!loaded && requested.path.empty()) return;
    if (const CaptureModule* module = capture()) module->record_screen(now);
}

bool finish_recording(int64_t end_tick) {
    if (!loaded && requested.path.empty()) return true;
    const CaptureModule* module = capture();
    return module && module->finish_recording(end_tick) ? true : failed_write(module);
}

void discard_recording() {
    if (loaded) loaded->discard_recording();
}

bool start_recording(const std::string& path, int64_t tick) {
    const CaptureModule* module = capture();
    return module && module->start_recording(path, tick) ? true : failed_write(module);
}

bool stop_recording(int64_t tick) {
    if (!loaded) return false;
    return loaded->stop_recording(tick) ? true : failed_write(loaded);
}

const std::string& recording_path() {
    static const std::string none;
    return loaded ? loaded->recording_path() : none;
}
