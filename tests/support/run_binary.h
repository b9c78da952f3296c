// Runs one of the programs as a child process, as a user would, and collects what it did.
#pragma once

#include "support/child_process.h"
#include "support/temp_dir.h"
