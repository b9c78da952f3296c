// The files a run writes at its end (--snapshot, --text-dump, --record), checked before the
// program starts so that none can harm a file of the user's or the run's own inputs.
#pragma once

#include <string>
#include <vector>

#include "launcher/host_options.h"
#include "platform/program.h"

struct NamedFile {
    const char* option;
    std::string path;
};

// The outputs the options ask for.
std::vector<NamedFile> requested_outputs(const HostOptions& options);
// An output that names an input, or another output, would overwrite what the run needs: the
// message for the first such option, or "".
std::string clashing_output(const ProgramInfo& info, const std::vector<NamedFile>& outputs);
// An output that can never be written is refused before anything is drawn: a folder, a device,
// a FIFO, a read-only file, a missing folder. Reports it and returns false; true when all can be.
bool outputs_can_be_written(const ProgramInfo& info, const std::vector<NamedFile>& outputs);
