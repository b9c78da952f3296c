// Capture where no PNG or GIF library is built (the browser): nothing is written, so a
// --snapshot or --record run reports that its file could not be written.
#include <utility>

#include "capture/recording.h"
#include "capture/snapshot.h"
#include "capture/write_error.h"

namespace {

RecordSettings requested;

// No picture library: a file asked for is not supported here.
bool unsupported() {
    note_capture_error(ENOTSUP);
    return false;
}

}  // namespace

void set_record_settings(RecordSettings settings) { requested = std::move(settings); }

bool write_snapshot(const std::string&) { return unsupported(); }

bool write_four_three_picture(const std::string&) { return unsupported(); }

void record_screen(int64_t) {}

bool finish_recording(int64_t) { return requested.path.empty() || unsupported(); }

void discard_recording() {}

bool start_recording(const std::string&, int64_t) { return false; }

bool stop_recording(int64_t) { return false; }

const std::string& recording_path() {
    static const std::string none;
    return none;
}
