// The files one run of tarnwheel-data writes, put in place together or not
// at all. Each goes through the platform's safe rewrite: a temporary file
// beside it, written as the run goes (a recording of any length is never
// held), and only once the whole run has succeeded are they renamed over
// their paths, in the order staged. A failure, or no commit, removes every
// temporary file and leaves every old file as it was.
//
// "-" is standard output, which cannot be taken back: it is written as it
// comes and is no part of the set.
#pragma once

#include "platform/file_replace.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class StagedFiles {
  public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles(); // abandons what was not committed

    // Opens the rewrite of path; the writes that follow go to it. False,
    // with the reason in *error, when it cannot be made or an earlier write
    // of the run failed.
    bool Stage(const std::string& path, std::string* error);

    // Writes to the file staged last, a block at a time. After a write that
    // failed the rest is not tried; Written tells why.
    bool Write(const char* bytes, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }

    // Whether all written so far has reached its file; false, with the
    // reason in *error, after a failed write.
    bool Written(std::string* error);

    // Puts every staged file in place. Every write and sync is done and
    // checked before the first rename, so that a failure there leaves all
    // the old files; only a rename or directory sync that fails midway
    // leaves the files renamed before it. False, with the reason in *error,
    // and the rest abandoned, on any failure.
    bool CommitAll(std::string* error);

    // Removes every temporary file; the old files stay as they were.
    void AbandonAll();

  private:
    struct Staged {
        FileReplacement replacement;
        std::string path;
    };

    bool WriteOut(const char* bytes, std::size_t size);
    bool Flush();
    bool Fail(const std::string& path, int errorNumber, std::string* error);

    std::vector<std::unique_ptr<Staged>> staged_;
    bool open_ = false;             // a file is being written
    bool toStandardOutput_ = false; // and it is "-"
    int errorNumber_ = 0;           // of the first write that failed
    std::string errorPath_;
    std::string buffer_;
};
