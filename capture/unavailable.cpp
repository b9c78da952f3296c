// PNG where no PNG library is built (the browser): nothing is written, so a --snapshot run or a
// screenshot through this call reports that its file could not be written.
#include "capture/snapshot.h"
#include "capture/write_error.h"

namespace {

// No PNG library: a picture asked for is not supported here.
bool unsupported() {
    note_capture_error(ENOTSUP);
    return false;
}

}  // namespace

bool write_snapshot(const std::string&) { return unsupported(); }

bool write_four_three_picture(const std::string&) { return unsupported(); }
