// The safe rewrite of a whole file: temporary file, sync, rename, directory
// sync, the old file's mode and owner kept.
#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void SetError(int* errorNumber, int value) {
    if (errorNumber != nullptr) {
        *errorNumber = value;
    }
}

bool CopyPath(const char* path, char* out) {
    const std::size_t length = std::strlen(path);
    if (length >= ReplacementPathCapacity) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(out, path, length + 1);
    return true;
}

// The file a rewrite replaces: the path itself, or the file a link names, so
// that the link stays. *existing tells whether it is there, and info then
// holds its mode and owner.
bool ReplacedFile(const char* path, char* finalPath, struct stat* info, bool* existing) {
    *existing = false;
    if (lstat(path, info) != 0) {
        return errno == ENOENT && CopyPath(path, finalPath);
    }
    if (S_ISLNK(info->st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path, resolved) == nullptr || !CopyPath(resolved, finalPath) ||
            stat(finalPath, info) != 0) {
            return false;
        }
    } else if (!CopyPath(path, finalPath)) {
        return false;
    }
    if (!S_ISREG(info->st_mode)) {
        errno = S_ISDIR(info->st_mode) ? EISDIR : EINVAL;
        return false;
    }
    *existing = true;
    return true;
}

// Length of the directory part of path, its last slash included.
std::size_t DirectoryLength(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? static_cast<std::size_t>(slash - path + 1) : 0;
}

// Creates the temporary file under a fresh unpredictable name.
int CreateTemporary(FileReplacement* replacement, mode_t mode) {
    const char* finalPath = replacement->finalPath;
    const std::size_t directoryLength = DirectoryLength(finalPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            return -1;
        }
        char suffix[2 * sizeof random + 1];
        for (std::size_t i = 0; i < sizeof random; ++i) {
            std::snprintf(suffix + 2 * i, 3, "%02x", random[i]);
        }
        const int n =
            std::snprintf(replacement->tempPath, ReplacementPathCapacity, "%.*s.%s.%ld-%s.tmp",
                          static_cast<int>(directoryLength), finalPath, finalPath + directoryLength,
                          static_cast<long>(getpid()), suffix);
        if (n < 0 || static_cast<std::size_t>(n) >= ReplacementPathCapacity) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd =
            open(replacement->tempPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// The old file's owner where the process may set it (root, or a group the
// user belongs to), then its mode: chown first, since it clears set-id bits.
bool KeepOwnerAndMode(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    return fchmod(fd, old.st_mode & 07777) == 0;
}

// The writer's PID in a temporary name ".NAME.PID-RANDOM.tmp" (an older
// writer's decimal counter in place of RANDOM matches too), or 0 when name
// is no temporary file of a rewrite.
pid_t WriterOf(const char* name) {
    const std::size_t length = std::strlen(name);
    if (length < 8 || name[0] != '.' || std::strcmp(name + length - 4, ".tmp") != 0) {
        return 0;
    }
    const char* end = name + length - 4;
    const char* dot = end;
    while (dot > name + 1 && dot[-1] != '.') {
        --dot;
    }
    if (dot <= name + 2) {
        return 0; // no dot, or an empty NAME
    }
    long pid = 0;
    const char* at = dot;
    while (at < end && *at >= '0' && *at <= '9' && pid < 1L << 30) {
        pid = pid * 10 + (*at - '0');
        ++at;
    }
    if (at == dot || at >= end || *at != '-' || ++at == end) {
        return 0;
    }
    for (; at < end; ++at) {
        if (!((*at >= '0' && *at <= '9') || (*at >= 'a' && *at <= 'f'))) {
            return 0;
        }
    }
    return static_cast<pid_t>(pid);
}

} // namespace

bool SyncDirectoryOf(const char* path, int* errorNumber) {
    char directory[ReplacementPathCapacity];
    const std::size_t length = DirectoryLength(path);
    if (length == 0) {
        std::memcpy(directory, ".", 2);
    } else {
        std::memcpy(directory, path, length);
        directory[length] = '\0';
    }
    const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return true; // a directory that cannot be read cannot be synced either
    }
    // Some file systems do not sync directories at all (EINVAL).
    bool synced = true;
    if (fsync(fd) != 0 && errno != EINVAL) {
        SetError(errorNumber, errno);
        synced = false;
    }
    close(fd);
    return synced;
}

bool OpenFileReplacement(FileReplacement* replacement, const char* path, int* errorNumber) {
    *replacement = FileReplacement{};
    struct stat old {};
    bool existing = false;
    if (!ReplacedFile(path, replacement->finalPath, &old, &existing)) {
        SetError(errorNumber, errno);
        return false;
    }
    // Until it has the old file's mode, the new text is for the owner only.
    const int fd = CreateTemporary(replacement, existing ? 0600 : 0666);
    if (fd < 0) {
        SetError(errorNumber, errno);
        return false;
    }
    replacement->fd = fd;
    if (existing && !KeepOwnerAndMode(fd, old)) {
        SetError(errorNumber, errno);
        AbandonFileReplacement(replacement);
        return false;
    }
    return true;
}

bool WriteFileReplacement(FileReplacement* replacement, const char* bytes, std::size_t size,
                          int* errorNumber) {
    while (size > 0) {
        const ssize_t n = write(replacement->fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            SetError(errorNumber, n < 0 ? errno : EIO);
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CommitFileReplacement(FileReplacement* replacement, int* errorNumber) {
    if (replacement->fd < 0) {
        SetError(errorNumber, EBADF);
        return false;
    }
    bool done = fsync(replacement->fd) == 0;
    if (!done) {
        SetError(errorNumber, errno);
    }
    const int fd = replacement->fd;
    replacement->fd = -1;
    if (close(fd) != 0 && done) {
        SetError(errorNumber, errno);
        done = false;
    }
    if (done && rename(replacement->tempPath, replacement->finalPath) != 0) {
        SetError(errorNumber, errno);
        done = false;
    }
    if (!done) {
        unlink(replacement->tempPath);
        return false;
    }
    return SyncDirectoryOf(replacement->finalPath, errorNumber);
}

void AbandonFileReplacement(FileReplacement* replacement) {
    if (replacement->fd >= 0) {
        close(replacement->fd);
        replacement->fd = -1;
        unlink(replacement->tempPath);
    }
}

bool ReplaceFileWhole(const char* path, const char* bytes, std::size_t size, int* errorNumber) {
    FileReplacement replacement;
    if (!OpenFileReplacement(&replacement, path, errorNumber)) {
        return false;
    }
    if (!WriteFileReplacement(&replacement, bytes, size, errorNumber)) {
        AbandonFileReplacement(&replacement);
        return false;
    }
    return CommitFileReplacement(&replacement, errorNumber);
}

int RemoveStaleReplacements(const char* directory) {
    DIR* folder = opendir(directory);
    if (folder == nullptr) {
        return 0;
    }
    int removed = 0;
    const int folderFd = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        const pid_t writer = WriterOf(entry->d_name);
        if (writer <= 0 || writer == getpid()) {
            continue;
        }
        // A writer that still runs (or runs as another user) keeps its file.
        if (kill(writer, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat info {};
        if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && unlinkat(folderFd, entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    closedir(folder);
    return removed;
}
