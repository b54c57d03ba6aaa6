// Every file tarnwheel-data writes (data files, their backups, exports) goes
// through the platform's one safe rewrite: a temporary file beside it under
// an unpredictable name, created exclusively and never through a link,
// synced and renamed, keeping the mode of the file it replaces. A reader sees
// the old file or the new one whole, and a failure leaves the old one.
#pragma once

#include <string>

// Writes the file whole. False, with the reason in *error, when it could not
// be written; the old file is then as it was.
bool ReplaceFile(const std::string& path, const std::string& contents, std::string* error);

// Replaces a data file with new contents as ReplaceFile does; an old file
// that holds any data line (one that is neither a comment nor blank) is kept
// first as path + ".bak", named in *kept. Refuses new contents without a
// data line.
bool ReplaceDataFile(const std::string& path, const std::string& contents, std::string* kept,
                     std::string* error);
