// The program directory as a place to write: what Start looks at before the
// flight, so that the files of a run can be written.
#pragma once

// Removes from the directory (a platform path, "\dir\") the temporary files
// that rewrites of processes no longer running left behind (a kill in the
// middle of writing status.txt). Returns how many went.
int RemoveStaleTemporaryFiles(const wchar_t* directory);

// Whether the program can write its files in the directory (a platform
// path): new files can be made there, and those of fileNames (null-ended
// list) that exist can be written. False for a read-only directory or mount.
bool CanWriteDataFiles(const wchar_t* directory, const wchar_t* const* fileNames);
