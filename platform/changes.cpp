/*
 * Turns the bands marked while drawing into generation stamps as a look ends, and finds the span
 * of rows changed for a cursor.
 */
#include "platform/changes.h"

#include <bit>

ChangeRecord change_record;

void mark_mode_switch() {
    mark_all_rows();
    for (int index = 0; index < 256; ++index) mark_colour(index);
    // last_stamp needs no write here: mark_colour has just set it.
    change_record.mode_stamp = change_record.generation;
}

ChangedRows changed_rows(const ChangeCursor& seen, int height) {
    // With only band 2 changed and height 200, the ends close in to [16, 24).
    ChangedRows rows{0, height};
    while (rows.first < rows.end && !row_changed(seen, rows.first)) ++rows.first;
    while (rows.end > rows.first && !row_changed(seen, rows.end - 1)) --rows.end;
    return rows;
}

// The bands drawn in the generation that ends get its stamp.
void end_look(ChangeCursor& seen) {
    ChangeRecord& record = change_record;
    if (record.bands_drawn != 0) record.last_stamp = record.generation;
    for (uint64_t bands = record.bands_drawn; bands != 0; bands &= bands - 1)
        record.band_stamps[std::countr_zero(bands)] = record.generation;
    record.bands_drawn = 0;
    // Raised only after stamping, so those stamps fall below this cursor.
    seen.from = ++record.generation;
}
