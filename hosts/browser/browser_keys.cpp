#include "hosts/browser/browser_keys.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view text_prefix = "text:";

struct NamedKey {
    std::string_view name;
    HostEvent event;
};

constexpr HostEvent pc(PcKey key) { return {HostEventKind::key, key}; }
// A host request carries an empty key; its kind alone says what to do.
constexpr HostEvent host(HostEventKind kind) { return {kind, {}}; }

// The keys a PC keyboard has besides characters; the arrows are extended keys (no ASCII code).
constexpr std::array named_keys{
    NamedKey{"Escape", pc(pc_key::esc)},
    NamedKey{"Enter", pc(pc_key::enter)},
    NamedKey{"Backspace", pc(pc_key::backspace)},
    NamedKey{"Tab", pc(pc_key::tab)},
    NamedKey{"ArrowUp", pc(pc_key::up)},
    NamedKey{"ArrowDown", pc(pc_key::down)},
    NamedKey{"ArrowLeft", pc(pc_key::left)},
    NamedKey{"ArrowRight", pc(pc_key::right)},
    NamedKey{"F9", host(HostEventKind::freeze)},
    NamedKey{"F7", host(HostEventKind::slower)},
    NamedKey{"F8", host(HostEventKind::faster)},
    NamedKey{"F6", host(HostEventKind::normal_speed)},
    // F12 stays the browser's: the page's screenshot is F2; F10 records, as in the window.
    NamedKey{"F2", host(HostEventKind::screenshot)},
    NamedKey{"F10", host(HostEventKind::record)},
};

}  // namespace

std::vector<HostEvent> translate_page_key(std::string_view name) {
    std::vector<HostEvent> events;
    if (name.starts_with(text_prefix)) {
        // "text:a" leaves "a". Testing the prefix first keeps typed text out of the name table.
        name.remove_prefix(text_prefix.size());
        for (PcKey key : translate_text_input(name)) events.push_back(pc(key));
        return events;
    }
    for (const NamedKey& key : named_keys)
        if (key.name == name) events.push_back(key.event);
    return events;
}
