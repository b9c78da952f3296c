#include "failing_calls.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

Failure armed;
size_t written = 0;

bool fails(FailingCall call, int fd) { return armed.call == call && fd > 2; }

}  // namespace

InjectedFailure::InjectedFailure(Failure failure) {
    armed = failure;
    written = 0;
}

InjectedFailure::~InjectedFailure() { armed = Failure{}; }

// A write takes what fits below the limit, as a filling disk does, and fails once nothing fits.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
    if (fails(FailingCall::write, fd)) {
        size_t room = armed.bytes_before_failure - written;
        if (room == 0) {
            errno = armed.error;
            return -1;
        }
        if (size > room) size = room;
        written += size;
    }
    return syscall(SYS_write, fd, data, size);
}

extern "C" int fsync(int fd) {
    if (fails(FailingCall::fsync, fd)) {
        errno = armed.error;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

// The descriptor is released as a failing close releases it.
extern "C" int close(int fd) {
    int result = static_cast<int>(syscall(SYS_close, fd));
    if (fails(FailingCall::close, fd)) {
        errno = armed.error;
        return -1;
    }
    return result;
}

extern "C" int rename(const char* from, const char* to) noexcept {
    if (armed.call == FailingCall::rename) {
        errno = armed.error;
        return -1;
    }
    return static_cast<int>(syscall(SYS_rename, from, to));
}
