/*
 * Keeps the one current host, making a headless one when asked while it is empty.
 */
#include "platform/host/host.h"

namespace {

std::unique_ptr<Host> current_host;

}  // namespace

Host& host() {
    if (!current_host) current_host = make_headless_host();
    return *current_host;
}

void set_host(std::unique_ptr<Host> chosen) { current_host = std::move(chosen); }
