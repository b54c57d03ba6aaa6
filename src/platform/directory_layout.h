// A new program directory: the files the program reads at Start, laid out so
// that a pilot can begin with them. Used by the installed program on its first
// run (its own directory is not writable) and by `tarnwheel-data init`.
#pragma once

#include <string>

// The contents of each file a new directory receives.
extern const char* const NewPortFileText;      // port.txt: COM6, 4800 baud, 8N1
extern const char* const NewWaypointsFileText; // waypoints.txt: comments on its format
extern const char* const NewZonesFileText;     // zones.txt: comments on its format

// Makes the directory when missing (its parents too, mode 0755) and writes
// port.txt, waypoints.txt and zones.txt into it, each only when no file of
// that name exists: nothing present is ever overwritten. Each file written is
// listed in *written (names separated by spaces). False, with the reason in
// *error, when the directory or a file could not be made.
bool LayOutProgramDirectory(const std::string& directory, std::string* written, std::string* error);
