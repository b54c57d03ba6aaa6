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

// Replaces a data file with new contents as ReplaceFile does; an old file
// that holds any data line (one that is neither a comment nor blank) is kept
// first as path + ".bak", named in *kept. Refuses new contents without a
// data line.
bool ReplaceDataFile(const std::string& path, const std::string& contents, std::string* kept,
                     std::string* error);

// Replaces a data file and the import state beside it as one: both are
// written whole to their temporary files first, the data file's old
// contents kept as ReplaceDataFile keeps them, and only then are both put
// in place. False, with the reason in *error, when either cannot be
// written; before the commits both stay as they were.
bool ReplaceDataAndState(const std::string& path, const std::string& contents,
                         const std::string& statePath, const std::string& stateText,
                         std::string* kept, std::string* error);

// A file written in pieces through the same rewrite, for what is too long to
// hold (an export of every recorded flight): nothing of it shows under its
// name before Commit, and a failure, or no Commit, leaves the old file.
// "-" writes to standard output as it comes.
class StreamedFile {
  public:
    StreamedFile() = default;
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;
    ~StreamedFile();

    bool Open(const std::string& path, std::string* error);
    // Kept in a buffer and written out a block at a time; a write that
    // fails is told by Commit.
    bool Write(const char* bytes, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    bool Commit(std::string* error);

  private:
    bool Flush();

    FileReplacement replacement_;
    bool open_ = false;
    bool toStandardOutput_ = false; // "-": written straight to standard output
    int errorNumber_ = 0;
    std::string path_;
    std::string buffer_;
};
