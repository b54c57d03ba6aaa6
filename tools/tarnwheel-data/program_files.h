// The program directory as the tool sees it: pointing the system's loaders
// at it, replacing a data file whole, and the text helpers the data files
// need (their loaders read UTF-8 into wide characters).
#pragma once

#include "input_lines.h"
#include "tool_report.h"

#include <string>

// Makes the system's loaders read from the directory (a POSIX path), as
// the program does from its own directory. False, with the reason in
// *error, when the directory does not exist or its path is too long for the
// system.
bool UseProgramDirectory(const std::string& directory, std::string* error);

// Writes the file through a temporary file in the same directory, synced
// and renamed over the old one, so a reader sees the old file or the new one
// whole. False, with the reason in *error, when it could not be written.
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

// Opens the file to import through the input layer (see InputLines::Open)
// and points the system's loaders at the program directory it is imported
// into. False, with report->error set (and report->refused when the input
// is not what the command reads), when either cannot be used.
bool OpenImportInput(const std::string& input, const std::string& whatItReads,
                     const std::string& directory, InputLines* lines, ToolReport* report);
// After the reading: false, the report refused, when the input turned out
// binary or could not be read to its end; otherwise the lines skipped are
// put before the report's changes and the encoding into its summaries.
bool FinishImportInput(const InputLines& lines, ToolReport* report);

// Replaces a data file with new contents as ReplaceFile does; an old file
// that holds any data line (one that is neither a comment nor blank) is kept
// first as path + ".bak", named in *kept. Refuses new contents without a
// data line.
bool ReplaceDataFile(const std::string& path, const std::string& contents, std::string* kept,
                     std::string* error);
