#include "platform/keyboard.h"

#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/run_settings.h"
#include "platform/service_point.h"
#include "platform/utf8.h"

namespace {

constexpr int key_slot_count = static_cast<int>(Machine{}.key_slots.size());

std::string take_key() {
    uint16_t key = machine.key_slots[machine.key_head];
    machine.key_head = (machine.key_head + 1) % key_slot_count;
    return key_text({static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(key >> 8)});
}

// True when no key can ever come: no host input and no scripted key still to arrive.
bool no_key_can_come() {
    if (host_delivers_keys()) return false;
    const auto& keys = run_settings().keys;
    return keys.empty() || keys.back().tick < ticks_since_start();
}

// An idle key poll is a loop that waits for a key once it has gone on idle this long: an effect's
// single key checks between steps that draw nothing (an empty cell of the voxel cube) are far
// shorter, and must not end the run.
constexpr auto idle_loop_ticks = static_cast<int64_t>(5 * 60 * pit_tick_rate_hz);

// An idle key poll takes a sixteenth of a tick, as on the virtual clock, so that an effect's key
// checks between steps that draw nothing keep their timeline; once idle polls have gone on this
// long the screen is still, and a poll waits for input until the core must act.
constexpr auto still_screen_ticks = static_cast<int64_t>(10 * pit_tick_rate_hz);

// Notes an idle poll; the ticks idle polls have gone on for, this one included.
int64_t note_idle_poll() {
    int64_t now = ticks_since_start();
    if (machine.idle_polls_since < 0) machine.idle_polls_since = now;
    return now - machine.idle_polls_since;
}

// One character in the DOS code page as a key; nothing for one it lacks.
void push_character(std::string_view utf8, std::vector<PcKey>& keys) {
    std::string bytes;
    if (!utf8_to_cp866(utf8, bytes) || bytes.size() != 1) return;
    if (bytes[0] == '?' && utf8 != "?") return;  // not in the code page
    keys.push_back({static_cast<uint8_t>(bytes[0]), 0});
}

}  // namespace

std::string key_text(PcKey key) {
    if (key.ascii != 0) return std::string(1, static_cast<char>(key.ascii));
    return std::string{'\0', static_cast<char>(key.scan)};
}

void push_key(uint8_t ascii, uint8_t scan) {
    int next = (machine.key_tail + 1) % key_slot_count;
    if (next == machine.key_head) return;
    machine.key_slots[machine.key_tail] = static_cast<uint16_t>(ascii | scan << 8);
    machine.key_tail = next;
}

void clear_key_buffer() { machine.key_head = machine.key_tail = 0; }

std::string keyboard_detail::take_key_or_idle() {
    if (key_waiting()) {
        machine.idle_polls_since = -1;
        return take_key();
    }
    int64_t idle_ticks = note_idle_poll();
    // A key loop that no key can ever end would spin for ever (the settings screen, headless).
    if (idle_ticks >= idle_loop_ticks && no_key_can_come()) switch_off();
    if (clock_is_virtual())
        advance_idle_time();
    else if (idle_ticks >= still_screen_ticks)
        wait_for_input_while_idle();
    else
        wait_for_input(microseconds_to_next_sixteenth());
    return "";
}

void wait_key() {
    service_point();
    while (!key_waiting()) {
        if (no_key_can_come()) switch_off();
        if (clock_is_virtual())
            advance_idle_time();
        else
            wait_for_input_while_idle();
        service_point();
    }
}

void beep() {
    service_point();
    host_beep();
}

std::vector<PcKey> translate_text_input(std::string_view utf8) {
    std::vector<PcKey> keys;
    size_t at = 0;
    while (at < utf8.size()) {
        size_t length = utf8_sequence_length(static_cast<uint8_t>(utf8[at]));
        if (length == 0 || at + length > utf8.size()) break;
        push_character(utf8.substr(at, length), keys);
        at += length;
    }
    return keys;
}
