// Screenshots and recordings in the page: the visitor cannot reach the machine's files, so each
// one is handed over as a download named as the window names its files (tavik-DATE-TIME.png).
#pragma once

#include <cstdint>
#include <string>

// The screen as the window's screenshot shows it (640x480, stretched as on a 4:3 monitor),
// encoded by the browser's own PNG encoder and downloaded under the file name of path. True
// once handed to the page.
bool save_page_screenshot(const std::string& path);
// Completes the recording that runs as stop_recording does, and downloads its file; false when
// none runs or it could not be written.
bool stop_page_recording(int64_t tick);
// Downloads the file at path under its name and removes it from the machine's files.
void hand_over_file(const std::string& path);
