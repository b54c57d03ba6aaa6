/*
 * Converts the platform path to POSIX form, then has stale replacements removed there or asks
 * access() about the directory and each listed file. No trial file is made, and a path that does
 * not convert gives 0 or false.
 */
#include "platform/data_directory.h"

#include "platform/file_replace.h"
#include "platform/win_crt.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

constexpr std::size_t PathCapacity = 4096;

} // namespace

int RemoveStaleTemporaryFiles(const wchar_t* directory) {
    char path[PathCapacity];
    if (directory == nullptr || !PosixPathFromPlatform(directory, path, sizeof path)) {
        return 0;
    }
    return RemoveStaleReplacements(path);
}

bool CanWriteDataFiles(const wchar_t* directory, const wchar_t* const* fileNames) {
    char path[PathCapacity];
    if (directory == nullptr || !PosixPathFromPlatform(directory, path, sizeof path) ||
        access(path, W_OK | X_OK) != 0) {
        return false;
    }
    const std::size_t length = std::strlen(path);
    for (const wchar_t* const* name = fileNames; name != nullptr && *name != nullptr; ++name) {
        char file[PathCapacity];
        std::memcpy(file, path, length);
        // The name is written straight behind the directory, which therefore has to end in its
        // separator.
        if (!PosixPathFromPlatform(*name, file + length, sizeof file - length)) {
            return false;
        }
        // A file that does not exist yet is no obstacle, as the directory test above covers making
        // it.
        if (access(file, W_OK) != 0 && errno != ENOENT) {
            return false;
        }
    }
    return true;
}
