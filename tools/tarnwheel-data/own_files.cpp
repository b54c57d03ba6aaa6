/*
 * Recognises output paths that would land on a file the program directory keeps for itself. A path
 * is judged first by its parent directory and file name, then by device and inode against the
 * directory's own entries, so a link elsewhere to such a file is found too. Refusing only fills in
 * the report; the output is neither opened nor changed here.
 */
#include "own_files.h"

#include "program_files.h"

#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The names of the files a program directory holds for the program: its
// data files, their backups, the recordings, the links to the programs and
// the ports.
bool IsOwnFileName(const std::string& name) {
    static const char* const own[] = {"port.txt",    "waypoints.txt", "zones.txt", "status.txt",
                                      "logbook.txt", "raw-data.txt",  "tarnwheel", "tarnwheel-gps",
                                      "sources.txt", "pilot.txt"};
    std::string base = name;
    // One .bak is taken off, so zones.txt.bak counts as zones.txt.
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".bak") == 0) {
        base.resize(base.size() - 4);
    }
    for (const char* file : own) {
        if (base == file) {
            return true;
        }
    }
    // B.txt is the shortest name that fits; the size test also keeps size() - 4 from wrapping
    // below zero.
    const bool route =
        base.size() >= 5 && base[0] == 'B' && base.compare(base.size() - 4, 4, ".txt") == 0;
    const bool port =
        base.size() == 4 && base.compare(0, 3, "COM") == 0 && base[3] >= '0' && base[3] <= '9';
    return route || port;
}

} // namespace

bool IsOwnFile(const std::string& directory, const std::string& path) {
    if (path == "-") {
        return false; // standard output
    }
    char resolved[PATH_MAX];
    if (realpath(directory.c_str(), resolved) == nullptr) {
        return false;
    }
    const std::string home = resolved;
    const std::size_t slash = path.rfind('/');
    // The slash stays on the parent, so /zones.txt gives / and not an empty path.
    const std::string parent = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the parent is resolved, so an output that does not exist yet is judged by its name.
    if (realpath(parent.c_str(), resolved) != nullptr && home == resolved && IsOwnFileName(name)) {
        return true;
    }
    struct stat output {};
    if (stat(path.c_str(), &output) != 0) {
        return false;
    }
    bool same = false;
    if (DIR* listing = opendir(home.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            // stat follows links, so both sides are compared by the file they lead to.
            struct stat own {};
            same = same || (IsOwnFileName(entry->d_name) &&
                            stat(JoinPath(home, entry->d_name).c_str(), &own) == 0 &&
                            own.st_dev == output.st_dev && own.st_ino == output.st_ino);
        }
        closedir(listing);
    }
    return same;
}

std::string OwnFileRefusal(const std::string& path) {
    return path + ": one of the program directory's own files; export into another name";
}

bool RefuseOwnFile(const std::string& directory, const std::string& path, ToolReport* report) {
    if (!IsOwnFile(directory, path)) {
        return false;
    }
    report->ok = false;
    report->refused = true;
    report->error = OwnFileRefusal(path);
    return true;
}
