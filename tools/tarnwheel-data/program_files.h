// The program directory as the tool sees it: pointing the system's loaders
// at it, replacing a data file whole, and the text helpers the data files
// need (their loaders read UTF-8 into wide characters).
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

// Writes the file as the program rewrites its own (ReplaceFileWhole): a
// temporary file beside it, the old file's mode and owner kept, synced and
// renamed over it, so a reader sees the old file or the new one whole. False,
// with the reason in *error, when it could not be written; the old file then
// stays as it was.
bool ReplaceFile(const std::string& path, const std::string& contents, std::string* error);

// The whole file, or false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* contents);

// Characters of UTF-8 text as the loaders count them: a byte that is not
// part of valid UTF-8 counts as one character, as it reads.
int CharacterCount(const std::string& text);
// The first count characters of UTF-8 text.
std::string FirstCharacters(const std::string& text, int count);
// Wide text of the loaders as UTF-8.
std::string Utf8Of(const wchar_t* text);

// Path of a file in a directory.
std::string JoinPath(const std::string& directory, const std::string& name);

// Text as UTF-8: returned as it is when it is valid UTF-8, otherwise read as
// Latin-1 (one character per byte), as many older data files are written.
std::string AsUtf8(const std::string& text);

// The file to import, as UTF-8 (see AsUtf8), with the system's loaders
// pointed at the program directory it is imported into. False, with the
// reason in *error, when either cannot be used.
bool ReadImportInput(const std::string& input, const std::string& directory, std::string* text,
                     std::string* error);

// Replaces a data file with new contents as ReplaceFile does; an old file
// that holds any data line (one that is neither a comment nor blank) is kept
// first as path + ".bak", named in *kept. Refuses new contents without a
// data line.
bool ReplaceDataFile(const std::string& path, const std::string& contents, std::string* kept,
                     std::string* error);
