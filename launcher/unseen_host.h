// The host of a run that found no display and no terminal: the headless host, and one line on
// standard error that says the run goes on unseen and how to end it.
#pragma once

#include <memory>

#include "platform/host.h"

// The line is said when the run first shows a picture or waits, so a run that ends before it
// has shown anything (a refusal of its command line) does not claim to run on.
std::unique_ptr<Host> make_unseen_host(const char* program);
