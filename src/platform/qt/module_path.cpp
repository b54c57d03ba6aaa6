/*
 * Works out an absolute path for the running program from argv[0]. A name without a slash goes
 * through PATH, a relative result is put behind the working directory, and empty and "." segments
 * are dropped last. Whenever a step yields nothing usable, the kernel's /proc/self/exe link is the
 * answer instead, and that is empty if it cannot be read.
 */
#include "platform/qt/module_path.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

bool IsExecutableFile(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

std::string WorkingDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// Drops empty and "." segments; ".." stays, since across a link only the
// file system knows where it leads.
std::string WithoutDotSegments(const std::string& path) {
    std::string result;
    std::size_t start = 0;
    // <= lets the loop see the segment after a final slash, which is empty and dropped;
    // "/opt/./app//run" becomes "/opt/app/run".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string segment = path.substr(start, end - start);
        if (!segment.empty() && segment != ".") {
            result += '/';
            result += segment;
        }
        start = end + 1;
    }
    return result.empty() ? std::string("/") : result;
}

std::string FoundInSearchPath(const std::string& name) {
    const char* searchPath = std::getenv("PATH");
    if (searchPath == nullptr) {
        return std::string();
    }
    const std::string entries = searchPath;
    std::size_t start = 0;
    while (start <= entries.size()) {
        // Entries are tried in order and the first match wins; "/bin::/opt" gives "/bin", "." and
        // "/opt".
        std::size_t end = entries.find(':', start);
        if (end == std::string::npos) {
            end = entries.size();
        }
        std::string directory = entries.substr(start, end - start);
        if (directory.empty()) {
            directory.push_back('.'); // an empty entry is the working directory
        }
        std::string candidate = directory;
        candidate.append("/").append(name);
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

std::string ProcessExecutable() {
    char buffer[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the length it returns.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return std::string();
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace

std::string ExecutablePathFromArgument(const char* argument) {
    std::string path = argument != nullptr ? argument : "";
    // Only a bare name is searched for; "./run" or "bin/run" already says where it lies.
    if (!path.empty() && path.find('/') == std::string::npos) {
        path = FoundInSearchPath(path);
    }
    if (path.empty() || !IsExecutableFile(path)) {
        return ProcessExecutable();
    }
    if (path[0] != '/') {
        const std::string directory = WorkingDirectory();
        if (directory.empty()) {
            return ProcessExecutable();
        }
        path = std::string(directory).append("/").append(path);
    }
    return WithoutDotSegments(path);
}
