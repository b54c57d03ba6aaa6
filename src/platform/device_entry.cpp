/*
 * Identifies a directory entry by its own lstat data and recognises a pseudo-terminal by its major
 * device number. The pseudo-terminal tests look at the open file or follow the path's links
 * instead.
 */
#include "platform/device_entry.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Unix 98 pseudo-terminal slaves have the major numbers 136 to 143.
bool IsPseudoTerminalNode(const struct stat& status) {
    if (!S_ISCHR(status.st_mode)) {
        return false;
    }
    const unsigned int number = major(status.st_rdev);
    return number >= 136 && number <= 143;
}

} // namespace

bool IdentifyEntry(const char* path, EntryIdentity* entry) {
    struct stat status {};
    if (lstat(path, &status) != 0) {
        return false;
    }
    *entry =
        EntryIdentity{status.st_dev, status.st_ino, status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
    return true;
}

// The change time is compared too, because a new link can get the inode number of the one just
// removed.
bool SameEntry(const EntryIdentity& a, const EntryIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.changedSeconds == b.changedSeconds &&
           a.changedNanoseconds == b.changedNanoseconds;
}

bool IsPseudoTerminal(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && IsPseudoTerminalNode(status);
}

// A link that leads nowhere makes stat fail and gives false.
bool LeadsToPseudoTerminal(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && IsPseudoTerminalNode(status);
}
