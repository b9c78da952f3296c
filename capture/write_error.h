// Why the last write of a picture or a recording failed, for the report that names the file.
#pragma once

#include <cerrno>

namespace capture_detail {
inline int last_error = 0;
}  // namespace capture_detail

// The errno value of the last picture or recording that could not be written; 0 when none
// failed.
inline int last_capture_error() { return capture_detail::last_error; }
// Notes why a write failed; a failure without an errno value of its own is an I/O error.
inline void note_capture_error(int error) { capture_detail::last_error = error != 0 ? error : EIO; }
