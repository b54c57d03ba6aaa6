// The program directory as the tool sees it: pointing the system's loaders
// at it, and the text helpers the data files need (their loaders read UTF-8
// into wide characters). Its files are written through tool_writes.h.
#pragma once

#include <string>

// Makes the system's loaders read from the directory (a POSIX path), as
// the program does from its own directory. False, with the reason in
// *error, when the directory does not exist or its path is too long for the
// system.
bool UseProgramDirectory(const std::string& directory, std::string* error);

// Whether the program can use the directory (an absolute path): its path
// with the executable's name fits in the program's.
bool FitsTheProgram(const std::string& directory);
// The one line that says a directory's path is too long for the program.
std::string TooLongForTheProgram(const std::string& directory);

// The whole file, or false when it cannot be read (there is none, or what
// stands there is not a regular file or fails to read).
bool ReadWholeFile(const std::string& path, std::string* contents);
// The whole of a file the tool keeps: true, *contents empty, when there is
// none; false, with one line in *error ("PATH: a directory", "PATH: not a
// regular file", "PATH: cannot be read: REASON"), when something stands
// there that cannot be read.
bool ReadFileIfPresent(const std::string& path, std::string* contents, std::string* error);

// Characters of UTF-8 text as the loaders count them: a byte that is not
// part of valid UTF-8 counts as one character, as it reads.
int CharacterCount(const std::string& text);
// The first count characters of UTF-8 text.
std::string FirstCharacters(const std::string& text, int count);
// Wide text of the loaders as UTF-8.
std::string Utf8Of(const wchar_t* text);

// Path of a file in a directory.
std::string JoinPath(const std::string& directory, const std::string& name);

// Text of the program's own files as UTF-8: returned as it is when it is
// valid UTF-8, otherwise read as Latin-1 (one character per byte), as the
// program reads them. Files a pilot gives the tools go through the input
// layer instead (import_input.h).
std::string AsUtf8(const std::string& text);

#include "import_input.h"
#include "tool_writes.h"
