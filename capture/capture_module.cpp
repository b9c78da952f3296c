// Capture as a module the programs load when a run first writes a picture or a recording.
#include "capture/capture_module.h"

#include "capture/snapshot.h"
#include "capture/write_error.h"

extern "C" const CaptureModule capture_module{
    set_record_settings, write_snapshot,    write_four_three_picture, record_screen,
    finish_recording,    discard_recording, start_recording,          stop_recording,
    recording_path,      last_capture_error};
