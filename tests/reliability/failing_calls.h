// Makes the system calls of a save fail on demand, in this test program only: the definitions in
// failing_calls.cpp stand in front of the C library's.
#pragma once

#include <cstddef>

enum class FailingCall { none, write, fsync, close, rename };

struct Failure {
    FailingCall call = FailingCall::none;
    size_t bytes_before_failure = 0;  // write: what is written before the failing write
    int error = 0;
};

// Arms the failure for files other than the standard streams; disarmed by the destructor.
class InjectedFailure {
public:
    explicit InjectedFailure(Failure failure);
    ~InjectedFailure();
    InjectedFailure(const InjectedFailure&) = delete;
    InjectedFailure& operator=(const InjectedFailure&) = delete;
};
