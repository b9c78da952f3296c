/*
 * Keeps the run's settings in one file-level value, read by reference and replaced as a whole.
 */
#include "platform/run_settings.h"

#include <utility>

namespace {

RunSettings current_settings;

}  // namespace

const RunSettings& run_settings() { return current_settings; }

void set_run_settings(RunSettings settings) { current_settings = std::move(settings); }

bool screen_saver_mode() { return current_settings.screen_saver; }
