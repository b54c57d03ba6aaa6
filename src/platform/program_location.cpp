/*
 * Chooses the program directory from three sources in order: the directory option, the
 * executable's own directory, the user's data directory. Only the last one calls
 * LayOutProgramDirectory, and what that reports becomes the notice. DirectoryOf, NameOf and Joined
 * work on the text of a path alone, so a link is not followed to its target. No state is kept
 * between calls: the environment, the working directory and the disk are read anew.
 */
#include "platform/program_location.h"

#include "platform/directory_layout.h"

#include <climits>
#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "prog" gives ".", "/prog" gives "/", and "/opt/bin/prog" gives "/opt/bin"; the result is never
// empty, which Joined relies on.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The directory must not be empty, since back() needs a character; callers test for that first.
std::string Joined(const std::string& directory, const std::string& name) {
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// When the working directory cannot be read, the path comes back relative, as it was.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) {
        return path;
    }
    return path == "." ? std::string(buffer) : Joined(buffer, path);
}

bool Exists(const std::string& path) {
    struct stat info {};
    // lstat looks at the entry itself, so a link whose target is gone still counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

} // namespace

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    // A relative or empty HOME names no directory: the account's own home.
    const passwd* entry = getpwuid(getuid());
    // The account may have no entry, hence the null test. The record belongs to the C library and
    // may be overwritten by a later lookup, so the path is copied.
    return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/'
               ? std::string(entry->pw_dir)
               : std::string();
}

bool IsWritableDirectory(const std::string& directory) {
    struct stat info {};
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    // Making a file takes search permission as well as write permission on the directory.
    if (access(directory.c_str(), W_OK | X_OK) != 0) {
        return false;
    }
    // For root one write bit of the three is enough: mode 0755 counts as writable, 0555 does not.
    return geteuid() != 0 || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

std::string UserProgramDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return Joined(data, "tarnwheel");
    }
    const std::string home = HomeDirectory();
    return home.empty() ? std::string() : Joined(home, ".local/share/tarnwheel");
}

ProgramLocation LocateProgram(const std::string& executablePath,
                              const std::string& directoryOption) {
    // An empty path, or one that ends in a slash, leaves no name, so a fixed one stands in.
    const std::string name = NameOf(executablePath).empty() ? "tarnwheel" : NameOf(executablePath);
    // The option wins outright: the directory is neither tested nor created here.
    if (!directoryOption.empty()) {
        return ProgramLocation{Joined(Absolute(directoryOption), name), std::string()};
    }
    const std::string own = DirectoryOf(executablePath);
    if (Exists(Joined(own, "port.txt")) || IsWritableDirectory(own)) {
        return ProgramLocation{executablePath, std::string()};
    }
    const std::string user = UserProgramDirectory();
    if (user.empty()) {
        return ProgramLocation{executablePath, "tarnwheel: " + own +
                                                   " is not writable and neither XDG_DATA_HOME "
                                                   "nor HOME names a directory; use --dir DIR"};
    }
    std::string written;
    std::string error;
    if (!LayOutProgramDirectory(user, &written, &error)) {
        // Even after a failed layout the path points into the user's directory; the notice carries
        // the reason.
        return ProgramLocation{Joined(user, name), "tarnwheel: " + error};
    }
    std::string notice;
    // Nothing written means nothing was missing, so such a start gives no notice.
    if (!written.empty()) {
        notice = "tarnwheel: " + own + " is not writable; program directory " + user +
                 " laid out (" + written + ")";
    }
    return ProgramLocation{Joined(user, name), notice};
}
