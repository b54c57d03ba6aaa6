// Data files opened for appending ("a" and "ac" of _wfopen). The text
// written goes into a wide stream in memory and reaches the end of the file
// at CloseDataFile, converted as the locale says, in one write: whole, or
// (on a full disk) not at all. With commit ("ac") it is also synced to the
// disk before the close returns.
//
// The streams are made once, with room for the longest text, and used again
// for every append, so that an append allocates nothing.
#pragma once

#include <cstdio>

// Makes the streams not made yet. The platform calls it at every open of a
// data file, so the streams exist before the first navigation cycle (Start
// reads port.txt first).
void PrepareAppendStreams();

// A stream for appending to path, or null when path is not a regular file
// (or a link to one) or every stream is in use.
std::FILE* OpenAppendFile(const char* path, bool commit);

// True when file is an append stream; it is then finished and *done tells
// whether its text reached the file (and, with commit, the disk).
bool CloseAppendFile(std::FILE* file, bool* done);
