#include "platform/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/dos_names.h"

namespace {

// When this program started: a temporary file older than that belongs to a save that was
// killed before it could remove it.
const std::time_t program_start = std::time(nullptr);

// The folder part of a path, up to and with its last slash; "" for a name alone.
std::string folder_of(const std::string& path) {
    return path.substr(0, path.find_last_of('/') + 1);
}

// What the symbolic link at path names, taken from the link's own folder; "" when unreadable.
std::string link_target(const std::string& path) {
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return "";
    std::string text(target, static_cast<size_t>(length));
    return text[0] == '/' ? text : folder_of(path) + text;
}

// The file an output replaces: the file a symbolic link names, so that the link stays (a
// settings file kept in a dotfiles folder). A link to nothing yet is followed too: the output
// is made where it points, as for a link whose file exists.
std::string replaced_file(const std::string& path) {
    constexpr int most_links = 40;  // as the kernel follows them
    std::string current = path;
    for (int followed = 0; followed < most_links; ++followed) {
        struct stat link {};
        if (lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return current;
        if (char* target = realpath(current.c_str(), nullptr)) {
            std::string resolved = target;
            free(target);
            return resolved;
        }
        std::string next = link_target(current);
        if (next.empty()) return current;
        current = next;
    }
    return current;
}

// Removes what killed saves of leaf left in folder: ".LEAF.XXXXXX" files older than this run.
void remove_stale_temporaries(const std::string& folder, const std::string& leaf) {
    std::string prefix = "." + leaf + ".";
    constexpr size_t suffix_length = 6;  // the XXXXXX mkostemp fills in
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() != prefix.size() + suffix_length || name.compare(0, prefix.size(), prefix))
            continue;
        std::string path = folder + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_mtime < program_start)
            unlink(path.c_str());
    }
    closedir(dir);
}

// The new file takes the mode of the one it replaces, and its owner where the process may
// give it; a new file follows the umask.
int take_over_mode(int fd, const std::string& target) {
    struct stat old {};
    if (stat(target.c_str(), &old) != 0) {
        mode_t mask = umask(0);
        umask(mask);
        return fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) return errno;
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
        fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only a privileged process may give a file away: the save is then the user's own.
    }
    return 0;
}

// Why the file `target`, a path with its links followed, cannot be replaced by a new file; 0
// when it can.
int target_problem(const std::string& target) {
    struct stat info {};
    if (stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) return errno;
        std::string folder = folder_of(target);
        return folder.empty() || is_folder(folder) ? 0 : ENOENT;
    }
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    // A file without write permission is read-only, as DOS marks it, for root too.
    if ((info.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) return EACCES;
    return 0;
}

}  // namespace

int output_path_problem(const std::string& path) {
    // The folder must take the new file beside the target: a read-only file system, a folder
    // without write permission or a name too long for the temporary file's suffix only shows
    // when the file is made.
    OutputFile probe;
    int problem = create_output_file(path, probe);
    discard_output_file(probe);
    return problem;
}

int create_output_file(const std::string& path, OutputFile& file) {
    file = OutputFile{};
    std::string target = replaced_file(path);
    if (int problem = target_problem(target)) return problem;
    file.target_path = target;
    std::string folder = folder_of(target);
    std::string leaf = file.target_path.substr(folder.size());
    remove_stale_temporaries(folder, leaf);
    file.temp_path = folder + "." + leaf + ".XXXXXX";
    file.fd = mkostemp(file.temp_path.data(), O_CLOEXEC);
    if (file.fd < 0) {
        file.temp_path.clear();
        return errno;
    }
    if (int error = take_over_mode(file.fd, file.target_path)) {
        discard_output_file(file);
        return error;
    }
    return 0;
}

int write_output_bytes(OutputFile& file, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(file.fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return errno;
        done += static_cast<size_t>(wrote);
    }
    return 0;
}

int commit_output_file(OutputFile& file) {
    int error = fsync(file.fd) == 0 ? 0 : errno;
    int fd = file.fd;
    file.fd = -1;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(file.temp_path.c_str(), file.target_path.c_str()) != 0) error = errno;
    if (error != 0) discard_output_file(file);
    file.temp_path.clear();
    return error;
}

int commit_new_output_file(OutputFile& file) {
    int error = fsync(file.fd) == 0 ? 0 : errno;
    int fd = file.fd;
    file.fd = -1;
    if (close(fd) != 0 && error == 0) error = errno;
    // A hard link is made only where no file is; where the file system has none, a rename is
    // as good once the target is checked to be missing.
    if (error == 0 && link(file.temp_path.c_str(), file.target_path.c_str()) != 0) {
        error = errno;
        struct stat existing {};
        if (error != EEXIST && lstat(file.target_path.c_str(), &existing) != 0)
            error = rename(file.temp_path.c_str(), file.target_path.c_str()) == 0 ? 0 : errno;
    }
    discard_output_file(file);
    return error;
}

void discard_output_file(OutputFile& file) {
    if (file.fd >= 0) close(file.fd);
    if (!file.temp_path.empty()) unlink(file.temp_path.c_str());
    file.fd = -1;
    file.temp_path.clear();
}
