// The --keys parser on arbitrary strings: what it accepts is in tick order with keys a program
// can receive or host keys, and a refused list leaves the keys as they were.
#include <cstdlib>
#include <string_view>

#include "launcher/option_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view list(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptedKey> keys = {ScriptedKey{7, 'x', 0}};
    if (!parse_keys(list, keys)) {
        if (keys.size() != 1 || keys[0].tick != 7) abort();
        return 0;
    }
    if (keys.empty() || keys.size() > size / 3 + 1) abort();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].tick < 0 || (i > 0 && keys[i].tick < keys[i - 1].tick)) abort();
        bool host_key = keys[i].kind != HostEventKind::key;
        if (host_key != (keys[i].ascii == 0 && keys[i].scan == 0)) abort();
    }
    return 0;
}
