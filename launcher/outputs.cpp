#include "launcher/outputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/dos_names.h"
#include "platform/output_file.h"
#include "platform/utf8.h"

namespace {

// Whether two names are one file: the same file when both exist, else the same path once links
// and dots are resolved.
bool same_file(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    // Device and inode numbers also match hard links and symbolic links, whose paths differ as
    // text.
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    namespace fs = std::filesystem;
    std::error_code a_error, b_error;
    // An output often does not exist yet, and weakly_canonical accepts a missing tail: in a plain
    // folder /work, "new.txt" and "./new.txt" both become /work/new.txt.
    fs::path first_path = fs::weakly_canonical(fs::absolute(a, a_error), a_error);
    fs::path second_path = fs::weakly_canonical(fs::absolute(b, b_error), b_error);
    return !a_error && !b_error && first_path == second_path;
}

// The files the run reads, as the program will find them: its settings file and the file the
// command tail names.
std::vector<std::string> run_inputs(const ProgramInfo& info) {
    std::vector<std::string> inputs;
    if (!info.settings_file) return inputs;
    for (const std::string& name : {std::string(info.settings_file), command_argument()}) {
        DosPath found = find_dos_path(name);
        if (found.status == DosPathStatus::found) inputs.push_back(found.path);
    }
    return inputs;
}

}  // namespace

std::vector<NamedFile> requested_outputs(const HostOptions& options) {
    std::vector<NamedFile> outputs;
    for (NamedFile file :
         {NamedFile{"--snapshot", options.snapshot}, NamedFile{"--text-dump", options.text_dump},
          NamedFile{"--record", options.record}})
        if (!file.path.empty()) outputs.push_back(file);
    return outputs;
}

std::string clashing_output(const ProgramInfo& info, const std::vector<NamedFile>& outputs) {
    std::vector<std::string> inputs = run_inputs(info);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const NamedFile& output = outputs[i];
        // The program finds names regardless of case: an output that the lookup of its name
        // finds as an input (tavik.cfg for TAVIK.CFG) would be read as that input next time.
        DosPath as_looked_up = find_dos_path(output.path);
        for (const std::string& input : inputs)
            if (same_file(output.path, input) || (as_looked_up.status == DosPathStatus::found &&
                                                  same_file(as_looked_up.path, input)))
                return std::string("option ") + output.option + ": " + output.path +
                       " is a file this run reads";
        for (size_t j = 0; j < i; ++j)
            if (same_file(output.path, outputs[j].path))
                return std::string("option ") + output.option + ": " + output.path +
                       " is also the file of " + outputs[j].option;
    }
    return "";
}

bool outputs_can_be_written(const ProgramInfo& info, const std::vector<NamedFile>& outputs) {
    for (const NamedFile& output : outputs) {
        // Zero means no problem; other values are read as errno codes, with EINVAL worded here
        // because strerror's text would not explain it.
        int problem = output_path_problem(output.path);
        if (problem == 0) continue;
        std::fprintf(stderr, "%s: cannot write %s: %s\n", info.name,
                     printable_text(output.path).c_str(),
                     problem == EINVAL ? "not a regular file" : std::strerror(problem));
        return false;
    }
    return true;
}
