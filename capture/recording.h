// The run as an animated GIF (--record=FILE.gif): one frame per tick of the machine's clock,
// every mode at 640x480 as the window shows it (--record-size=native: at its own resolution).
#pragma once

#include <cstdint>
#include <string>

// The frames of a recording: every mode at 640x480 as the window shows it, or each mode at its
// own resolution.
enum class RecordSize { four_three, native };

// What the command line asks to record: the file of the whole run ("" for none) and the size of
// its frames, which a recording started mid-run takes too.
struct RecordSettings {
    std::string path;
    RecordSize size = RecordSize::four_three;
    std::string program;  // names the program in the report of a recording that fails mid-run
};

// Set once before the run starts, by the launcher (and by tests).
void set_record_settings(RecordSettings settings);

// At every service point: when the tick counter moved since the last frame, the screen becomes
// the frame for tick now. The first call opens the file; its screen is the first frame, shown
// from tick 0. Does nothing without --record or a recording started by start_recording.
void record_screen(int64_t now);

// At the end of the run: the screen left behind is the frame for end_tick, held for one tick,
// and the file of --record, or of the recording started by start_recording, is completed. The
// frames go to a temporary file beside the target, renamed onto it when complete: false when the
// file could not be written (last_capture_error says why), and the target stays as it was. A
// recording whose writes fail mid-run stops then, saying so on standard error, and removes its
// temporary file at once.
bool finish_recording(int64_t end_tick);
// Ends the recording without writing it: the target stays as it was.
void discard_recording();

// Starts recording into path mid-run, without --record: the screen now is the first frame,
// shown from tick `tick`, and record_screen adds the frames after it. False when a recording
// runs already or the file cannot be made.
bool start_recording(const std::string& path, int64_t tick);
// Completes the recording that runs as finish_recording does at tick `tick`; false when none
// runs or the file could not be written.
bool stop_recording(int64_t tick);
// The file of the recording that runs, empty when none does.
const std::string& recording_path();
