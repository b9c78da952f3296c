/*
 * Reads the effect settings from tavik.cfg into the shared player() state, writes them back, and
 * derives from them what a run uses. Loading reads three header numbers, then seven for each
 * effect, and stops with an error naming the item at the first value it refuses. Saving must keep
 * the same order of numbers. The weighted list is built from the table in player(), so a changed
 * weight or count shows there only after build_weighted_list runs again. Effects are numbered from
 * 1.
 */
#include "tavik/config/effect_table.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/file_channels.h"
#include "platform/numbers.h"
#include "platform/program.h"
#include "platform/random.h"
#include "tavik/state/player_state.h"

namespace {

constexpr const char* config_file = "tavik.cfg";
constexpr int config_channel = 1;

// The place reported is that of the last item read on the channel, so a value must be checked
// before the next one is read.
[[noreturn]] void refuse_item(PlatformError error, const std::string& why) {
    error_stop(error, last_item_place(config_channel) + ": " + why);
}

// Rounds to the nearest integer, ties to even; false when that does not fit 16 bits, where it
// would wrap into a different number.
bool round_to_int16(double value, int16_t& rounded) {
    // Rounding comes before the range check, so -32768.5 becomes -32768 and fits, while 32767.5
    // becomes 32768 and is refused.
    double nearest = std::nearbyint(value);
    if (nearest < INT16_MIN || nearest > INT16_MAX) return false;
    rounded = static_cast<int16_t>(nearest);
    return true;
}

// The item just read, as the file has it: a report shows what the user wrote, not what the loader
// made of it.
std::string item_text() { return last_number_text(config_channel); }

[[noreturn]] void refuse_outside_int16(const std::string& what) {
    refuse_item(PlatformError::illegal_function_call, what + " outside -32768..32767");
}

int16_t read_config_number() {
    float item = 0;
    read_item(config_channel, item);
    int16_t value = 0;
    if (!round_to_int16(item, value)) refuse_outside_int16("value " + item_text());
    return value;
}

// The table keeps the iteration counts as the lowest and the span above it, which must fit too.
void read_record(EffectRecord& record, long& weight_sum) {
    record.weight = read_config_number();
    // A weight of zero or less adds nothing, so a negative one cannot make room under the limit
    // for others.
    if (record.weight > 0) weight_sum += record.weight;
    if (weight_sum > weighted_list_size)
        refuse_item(PlatformError::subscript_out_of_range,
                    "weight sum above " + std::to_string(weighted_list_size));
    record.clear_before = read_config_number();
    record.clear_after = read_config_number();
    record.iter_min = read_config_number();
    // Taken now because item_text() will give the highest count after the next read.
    std::string lowest = item_text();
    int16_t highest = read_config_number();
    // Counts 5 and 12 give a span of 7; -1 and 32767 would give 32768, which is refused.
    if (!round_to_int16(static_cast<double>(highest) - record.iter_min, record.iter_span))
        refuse_outside_int16("value " + item_text() + " minus the lowest count " + lowest);
    record.iter_scale = read_config_number();
    record.iter_cap = read_config_number();
}

}  // namespace

void load_configuration() {
    open_text_file(config_file, config_channel, FileMode::reading);
    player().effect_count = read_config_number();
    // The count bounds the loop that fills effect_table, so it is checked before any record is
    // read.
    if (player().effect_count < 0 || player().effect_count > max_effect_records)
        refuse_item(
            PlatformError::subscript_out_of_range,
            "effect count " + item_text() + " outside 0.." + std::to_string(max_effect_records));
    player().pause_ticks = read_config_number();
    player().free_running = read_config_number();
    long weight_sum = 0;
    for (int k = 1; k <= player().effect_count; ++k)
        read_record(player().effect_table[k], weight_sum);
    close_file(config_channel);
}

long positive_weight_sum() {
    long sum = 0;
    for (int k = 1; k <= player().effect_count; ++k)
        sum += std::max<int16_t>(player().effect_table[k].weight, 0);
    return sum;
}

void write_config_number(int16_t value, bool last) {
    write_text(config_channel, std::to_string(value) + (last ? "" : ","), last);
}

void save_configuration() {
    open_text_file(config_file, config_channel, FileMode::writing);
    write_config_number(player().effect_count, false);
    write_config_number(player().pause_ticks, false);
    write_config_number(player().free_running, true);
    for (int k = 1; k <= player().effect_count; ++k) {
        const EffectRecord& record = player().effect_table[k];
        write_config_number(record.weight, false);
        write_config_number(record.clear_before, false);
        write_config_number(record.clear_after, false);
        write_config_number(record.iter_min, false);
        // Turns the span back into the highest count that read_record expects: 5 and 7 write 12.
        write_config_number(static_cast<int16_t>(record.iter_min + record.iter_span), false);
        write_config_number(record.iter_scale, false);
        write_config_number(record.iter_cap, true);
    }
    close_file(config_channel);
}

// Repeats each effect's number as often as its weight: weights 2, 0, 3 give 1, 1, 3, 3, 3. Once
// the list is full, the remaining repeats are dropped, so later effects lose theirs first.
void build_weighted_list() {
    Player& p = player();
    p.weighted_count = 0;
    // The settings screen keeps the sum within the list; a table built in code may not.
    for (int16_t k = 1; k <= p.effect_count; ++k)
        for (int n = 1; n <= p.effect_table[k].weight && p.weighted_count < weighted_list_size; ++n)
            p.weighted_list[p.weighted_count++] = k;
}

// The scale multiplies the lowest count and the random part together: lowest 5, random 3 and scale
// 2 give 16. The sum and product are in double, so they cannot overflow an integer before
// to_int16. iter_cap is not applied here, and k must be a valid effect number.
int16_t iteration_count(int k) {
    const EffectRecord& record = player().effect_table[k];
    double r = random_below(record.iter_span);
    return to_int16((record.iter_min + r) * record.iter_scale);
}
