// The entry of a device in a directory (a COMn link, a receiver's path) and
// what it leads to: to tell a link made anew from the one that was there,
// and a pseudo-terminal from a real device. A closed pseudo-terminal's
// number goes at once to the next one opened, whoever opens it, so a path
// that led to one is followed again only once the entry itself is new.
#pragma once

#include <ctime>

#include <sys/types.h>

// The entry itself (a link is not followed).
struct EntryIdentity {
    dev_t device;
    ino_t inode;
    time_t changedSeconds;
    long changedNanoseconds;
};

// False when there is no entry at path.
bool IdentifyEntry(const char* path, EntryIdentity* entry);
bool SameEntry(const EntryIdentity& a, const EntryIdentity& b);

// Whether the open file, or the file the path leads to, is the slave side of
// a pseudo-terminal.
bool IsPseudoTerminal(int fd);
bool LeadsToPseudoTerminal(const char* path);
