// Where the window's screenshots go.
#pragma once

#include <string>

// XDG_PICTURES_DIR from the environment, else from the user's user-dirs.dirs, when it names an
// existing folder; else the current folder (absolute).
std::string pictures_folder();
