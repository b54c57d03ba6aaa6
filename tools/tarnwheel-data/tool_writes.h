// Every file tarnwheel-data writes (data files, their backups, exports) goes
// through the platform's one safe rewrite: a temporary file beside it under
// an unpredictable name, created exclusively and never through a link,
// synced and renamed, keeping the mode of the file it replaces. A reader sees
// the old file or the new one whole, and a failure leaves the old one.
#pragma once

#include "platform/file_replace.h"

#include <cstddef>
#include <string>

// Writes the file whole. False, with the reason in *error, when it could not
// be written; the old file is then as it was.
bool ReplaceFile(const std::string& path, const std::string& contents, std::string* error);

// Replaces a data file and the import state beside it as one: both are
// written whole to their temporary files first, an old data file that holds
// any data line (neither a comment nor blank) is kept as path + ".bak",
// named in *kept, and only then are both put
// in place. False, with the reason in *error, when either cannot be
// written; before the commits both stay as they were. Refuses new contents
// without a data line.
bool ReplaceDataAndState(const std::string& path, const std::string& contents,
                         const std::string& statePath, const std::string& stateText,
                         std::string* kept, std::string* error);
