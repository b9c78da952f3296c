// A file written whole or not at all: the bytes go to a new file beside the target, renamed onto
// it when complete, so a failure leaves the target as it was. A symbolic link is followed: the
// file it names is replaced and the link stays. The new file takes the replaced file's mode and,
// where the process may, its owner; a new one follows the umask. Every call answers 0 or the
// errno value of what failed; none stops the program.
#pragma once

#include <string>
#include <string_view>

struct OutputFile {
    int fd = -1;            // the temporary file, open for writing
    std::string temp_path;  // ".NAME.XXXXXX" beside the target
    std::string target_path;
};

// 0 when path can take an output: a regular file that may be written, or none in an existing
// folder that takes the temporary file (made and removed again to see). Else the reason as an
// errno value: EISDIR, EINVAL (a device, a FIFO, a socket), EACCES (read-only: no write
// permission, which counts for root too), ENOENT (no such folder), EROFS, ENAMETOOLONG, ...
int output_path_problem(const std::string& path);
// Checks path and creates the temporary file; 0 or an errno value. Temporary files of the same
// target older than this run (left by a save that was killed) are removed first.
int create_output_file(const std::string& path, OutputFile& file);
// Writes all of bytes to the temporary file; 0 or an errno value.
int write_output_bytes(OutputFile& file, std::string_view bytes);
// Syncs and closes the temporary file and renames it onto the target; 0 or an errno value, the
// temporary file removed then.
int commit_output_file(OutputFile& file);
// As commit_output_file, but never replaces a file: EEXIST when the target exists by then.
int commit_new_output_file(OutputFile& file);
// Closes and removes the temporary file; the target stays as it was.
void discard_output_file(OutputFile& file);
