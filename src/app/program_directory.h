// The program directory and the paths of the data files in it.
#pragma once

#include <cstddef>

// Room for the program directory (at most 127 characters) and a file name.
inline constexpr std::size_t DataFilePathCapacity = 260;

// Fills ProgramDirectory from the executable's full path: the path up to and
// including its last backslash; a path without one keeps its first character.
// False, with ProgramDirectory empty, when the path does not fit
// ProgramDirectory.
bool GetProgramDirectory(const wchar_t* modulePath);

// ProgramDirectory followed by the file name; false when there is no program
// directory or the path does not fit, and
// the caller then treats the file as one that cannot be opened.
bool BuildDataFilePath(const wchar_t* fileName, wchar_t (&path)[DataFilePathCapacity]);
