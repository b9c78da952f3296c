#include "launcher/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The folder of the running program, from the kernel's own record of it: the program's folder
// whatever folder it was started from or by whatever name.
std::string program_folder(std::string& failure) {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length < 0) {
        failure = std::string("cannot find the program's folder: /proc/self/exe: ") +
                  std::strerror(errno);
        return "";
    }
    std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

// What dlerror says, without the path it begins with when it names the file.
std::string load_failure(const std::string& path) {
    std::string why = dlerror();
    if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
    return "cannot load " + path + ": " + why;
}

}  // namespace

ModuleEntry load_module(const std::string& name, const char* symbol) {
    ModuleEntry loaded;
    std::string folder = program_folder(loaded.failure);
    if (!loaded.failure.empty()) return loaded;
    std::string path = folder + MODULES_FROM_BIN "/" + name + ".so";
    // Every symbol bound now: a module that does not fit the program fails here, named, and not
    // on the first call that reaches a missing name.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        loaded.failure = load_failure(path);
        return loaded;
    }
    loaded.entry = dlsym(module, symbol);
    if (loaded.entry == nullptr) loaded.failure = load_failure(path);
    return loaded;
}
