#include "staged_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::size_t Block = 64 * 1024;

std::string WriteError(const std::string& path, int errorNumber) {
    return "cannot write " + path + ": " + std::strerror(errorNumber);
}

// Every staged file holds a descriptor until the commit, so that a
// recording of many flights may need more than the usual soft limit: it is
// raised to the hard one. False when it already was there.
bool RaiseDescriptorLimit() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) {
        return false;
    }
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace

StagedFiles::~StagedFiles() {
    AbandonAll();
}

bool StagedFiles::Fail(const std::string& path, int errorNumber, std::string* error) {
    *error = WriteError(path, errorNumber);
    return false;
}

bool StagedFiles::Stage(const std::string& path, std::string* error) {
    if (!Written(error)) {
        return false;
    }
    open_ = false;
    toStandardOutput_ = path == "-";
    if (toStandardOutput_) {
        open_ = true;
        return true;
    }
    auto staged = std::make_unique<Staged>();
    staged->path = path;
    int errorNumber = 0;
    if (!OpenFileReplacement(&staged->replacement, path.c_str(), &errorNumber) &&
        !(errorNumber == EMFILE && RaiseDescriptorLimit() &&
          OpenFileReplacement(&staged->replacement, path.c_str(), &errorNumber))) {
        return Fail(path, errorNumber, error);
    }
    staged_.push_back(std::move(staged));
    open_ = true;
    return true;
}

bool StagedFiles::WriteOut(const char* bytes, std::size_t size) {
    if (errorNumber_ != 0 || size == 0) {
        return errorNumber_ == 0;
    }
    if (toStandardOutput_) {
        if (std::fwrite(bytes, 1, size, stdout) != size || std::fflush(stdout) != 0) {
            errorNumber_ = errno != 0 ? errno : EIO;
            errorPath_ = "standard output";
        }
        return errorNumber_ == 0;
    }
    Staged& staged = *staged_.back();
    if (!WriteFileReplacement(&staged.replacement, bytes, size, &errorNumber_)) {
        errorNumber_ = errorNumber_ != 0 ? errorNumber_ : EIO;
        errorPath_ = staged.path;
    }
    return errorNumber_ == 0;
}

bool StagedFiles::Flush() {
    const bool written = WriteOut(buffer_.data(), buffer_.size());
    buffer_.clear();
    return written;
}

bool StagedFiles::Write(const char* bytes, std::size_t size) {
    if (!open_ || errorNumber_ != 0) {
        return false;
    }
    if (buffer_.size() + size < Block) {
        buffer_.append(bytes, size);
        return true;
    }
    // The block is full: out it goes, and the piece after it as it is (a
    // whole waypoint file is not copied into the buffer).
    return Flush() && WriteOut(bytes, size);
}

bool StagedFiles::Written(std::string* error) {
    if (!Flush()) {
        return Fail(errorPath_, errorNumber_, error);
    }
    return true;
}

bool StagedFiles::CommitAll(std::string* error) {
    if (!Written(error)) {
        AbandonAll();
        return false;
    }
    open_ = false;
    for (const std::unique_ptr<Staged>& staged : staged_) {
        if (fsync(staged->replacement.fd) != 0) {
            const int errorNumber = errno;
            AbandonAll();
            return Fail(staged->path, errorNumber, error);
        }
    }
    for (const std::unique_ptr<Staged>& staged : staged_) {
        int errorNumber = 0;
        if (!CommitFileReplacement(&staged->replacement, &errorNumber)) {
            AbandonAll();
            return Fail(staged->path, errorNumber, error);
        }
    }
    staged_.clear();
    return true;
}

void StagedFiles::AbandonAll() {
    // A committed file's descriptor is closed already: abandoning it is
    // nothing.
    for (const std::unique_ptr<Staged>& staged : staged_) {
        AbandonFileReplacement(&staged->replacement);
    }
    staged_.clear();
    buffer_.clear();
    open_ = false;
}
