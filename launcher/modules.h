// The parts of a program that need a third-party library (each host, capture), loaded when a
// run first needs them from the modules' folder beside the program.
#pragma once

#include <string>

// A module's entry, or why there is none.
struct ModuleEntry {
    const void* entry = nullptr;
    std::string failure;  // "cannot load PATH: why", as dlerror says it
};

// The entry `symbol` of the module `name` (its file is NAME.so), loaded once and kept for the
// rest of the run.
ModuleEntry load_module(const std::string& name, const char* symbol);
