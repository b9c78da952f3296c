/*
 * Composes a title from the program's name, a lasting status and a timed notice: a host sleeps
 * until wake_by at the latest, then calls expire.
 */
#include "hosts/host_title.h"

#include <algorithm>
#include <filesystem>

#include "platform/service_point.h"

void HostTitle::set_status(double speed, bool frozen, bool recording) {
    status_ = host_status_text(speed, frozen, recording);
}

void HostTitle::set_notice(const std::string& text, Steady::time_point now) {
    notice_ = text;
    notice_until_ = now + title_notice_time;
}

Steady::time_point HostTitle::wake_by(Steady::time_point until) const {
    return notice_.empty() ? until : std::min(until, notice_until_);
}

bool HostTitle::expire(Steady::time_point now) {
    // The notice is due at exactly notice_until_, so a host woken at that moment removes it.
    if (notice_.empty() || now < notice_until_) return false;
    notice_.clear();
    return true;
}

std::string HostTitle::text() const {
    std::string notes = status_;
    // "speed 2x" and "saved tavik.cfg" give "tavik (speed 2x, saved tavik.cfg)".
    if (!notice_.empty()) notes += (notes.empty() ? "" : ", ") + notice_;
    return notes.empty() ? program_ : program_ + " (" + notes + ")";
}

std::string saved_notice(const std::string& path) {
    return "saved " + std::filesystem::path(path).filename().string();
}
