// The one safe rewrite of a whole file, for the program and its tools.
//
// The new text goes to a temporary file beside the file it replaces (same
// directory, so the rename is atomic), created exclusively under an
// unpredictable name, never through a link. It takes the mode (and, where
// the process may set it, the owner and group) of the file it replaces; a
// new file gets the usual mode under the umask. It is written, synced and
// closed, each step checked, then renamed over the file, and the directory
// is synced so that the rename lasts. On any failure before the rename the
// temporary file is removed and the old file stays exactly as it was.
//
// A path that is a link to a regular file rewrites the file it names, so the
// link stays. Anything but a regular file (a directory, a FIFO, a device) in
// the place of the path is never replaced.
//
// Temporary names are ".NAME.PID-RANDOM.tmp": the PID of the writing process
// lets RemoveStaleReplacements tell the leftovers of a dead writer.
#pragma once

#include <cstddef>

inline constexpr std::size_t ReplacementPathCapacity = 4096;

// A rewrite in progress; write to fd between OpenFileReplacement and either
// CommitFileReplacement or AbandonFileReplacement.
struct FileReplacement {
    int fd = -1;
    char finalPath[ReplacementPathCapacity] = {};
    char tempPath[ReplacementPathCapacity] = {};
};

// Creates the temporary file for a rewrite of path. False, with the errno
// value in *errorNumber (when given) and nothing left behind, when path
// cannot be replaced or the temporary file cannot be made.
bool OpenFileReplacement(FileReplacement* replacement, const char* path, int* errorNumber);

// Writes all of bytes to the temporary file; false (errno in *errorNumber)
// when the file system takes less. The replacement stays open either way:
// the caller commits or abandons it.
bool WriteFileReplacement(FileReplacement* replacement, const char* bytes, std::size_t size,
                          int* errorNumber);

// Syncs and closes the temporary file and renames it over the file. True
// when the new file is in place and on disk. On a failure before the rename
// the temporary file is removed and the old file is untouched; when only the
// directory sync fails afterwards, the new file is in place but its rename
// may not survive a power loss, and that is reported as a failure too.
bool CommitFileReplacement(FileReplacement* replacement, int* errorNumber);

// Closes and removes the temporary file; the old file stays as it was.
void AbandonFileReplacement(FileReplacement* replacement);

// Syncs the directory that holds path ("." for a bare name), so that an entry
// made or renamed in it lasts. False (errno in *errorNumber, when given) only
// when the sync itself fails; a directory that cannot be opened, or a file
// system that does not sync directories, counts as synced.
bool SyncDirectoryOf(const char* path, int* errorNumber);

// The whole rewrite in one call.
bool ReplaceFileWhole(const char* path, const char* bytes, std::size_t size, int* errorNumber);

// Removes from directory the temporary files of rewrites whose process no
// longer runs (a kill in the middle of a rewrite). Returns how many went.
int RemoveStaleReplacements(const char* directory);
