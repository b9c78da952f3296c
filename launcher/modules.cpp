#include "launcher/modules.h"

#include <dlfcn.h>

#include <system_error>

#include "launcher/program_folder.h"

namespace {

// What dlerror says, without the path it begins with when it names the file.
std::string load_failure(const std::string& path) {
    std::string why = dlerror();
    if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
    return "cannot load " + path + ": " + why;
}

}  // namespace

ModuleEntry load_module(const std::string& name, const char* symbol) {
    ModuleEntry loaded;
    std::error_code error;
    std::filesystem::path folder = program_folder(error);
    if (error) {
        loaded.failure = "cannot find the program's folder: /proc/self/exe: " + error.message();
        return loaded;
    }
    std::string path = (folder / MODULES_FROM_BIN / (name + ".so")).string();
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
