#include "tool_writes.h"

#include "input_lines.h"
#include "platform/file_replace.h"
#include "text_fields.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsDataLine(const std::string& line) {
    return !line.empty() && line[0] != '#' && line.find_first_not_of(" \t\r") != std::string::npos;
}

bool HasDataLine(const std::string& text) {
    for (const std::string& line : LinesOf(text)) {
        if (IsDataLine(line)) {
            return true;
        }
    }
    return false;
}

// Whether the file at path holds a data line, read line by line.
bool FileHasDataLine(const std::string& path) {
    InputLines lines;
    std::string ignored;
    if (!lines.Open(path, "", InputContent::Recording, &ignored)) {
        return false;
    }
    for (std::string line; lines.Next(&line);) {
        if (IsDataLine(line)) {
            return true;
        }
    }
    return false;
}

std::string WriteError(const std::string& path, int errorNumber) {
    return "cannot write " + path + ": " + std::strerror(errorNumber);
}

// Copies the file into copy through the safe rewrite, a piece at a time,
// so a file of any size is kept without being held.
bool CopyFile(const std::string& path, const std::string& copy, std::string* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    FileReplacement replacement;
    int errorNumber = 0;
    if (!OpenFileReplacement(&replacement, copy.c_str(), &errorNumber)) {
        close(fd);
        *error = WriteError(copy, errorNumber);
        return false;
    }
    // The copy is as private as the file it keeps.
    struct stat original {};
    if (fstat(fd, &original) == 0) {
        fchmod(replacement.fd, original.st_mode & 0777);
    }
    std::vector<char> piece(64 * 1024);
    for (;;) {
        const ssize_t got = read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *error = "cannot read " + path + ": " + std::strerror(errno);
            AbandonFileReplacement(&replacement);
            close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        if (!WriteFileReplacement(&replacement, piece.data(), static_cast<std::size_t>(got),
                                  &errorNumber)) {
            *error = WriteError(copy, errorNumber);
            AbandonFileReplacement(&replacement);
            close(fd);
            return false;
        }
    }
    close(fd);
    if (!CommitFileReplacement(&replacement, &errorNumber)) {
        *error = WriteError(copy, errorNumber);
        return false;
    }
    return true;
}

} // namespace

bool ReplaceFile(const std::string& path, const std::string& contents, std::string* error) {
    if (path == "-") {
        if (std::fwrite(contents.data(), 1, contents.size(), stdout) != contents.size() ||
            std::fflush(stdout) != 0) {
            *error = WriteError("standard output", errno != 0 ? errno : EIO);
            return false;
        }
        return true;
    }
    int errorNumber = 0;
    if (!ReplaceFileWhole(path.c_str(), contents.data(), contents.size(), &errorNumber)) {
        *error = WriteError(path, errorNumber);
        return false;
    }
    return true;
}

bool ReplaceDataFile(const std::string& path, const std::string& contents, std::string* kept,
                     std::string* error) {
    kept->clear();
    if (!HasDataLine(contents)) {
        *error = "nothing to write into " + path + ": it is left as it was";
        return false;
    }
    if (FileHasDataLine(path)) {
        if (!CopyFile(path, path + ".bak", error)) {
            return false;
        }
        *kept = path + ".bak";
    }
    return ReplaceFile(path, contents, error);
}

namespace {

// Opens the rewrite of path and writes the whole text into it; false, with
// the reason, and nothing left behind when it cannot.
bool WriteReplacement(FileReplacement* replacement, const std::string& path,
                      const std::string& text, std::string* error) {
    int errorNumber = 0;
    if (!OpenFileReplacement(replacement, path.c_str(), &errorNumber)) {
        *error = WriteError(path, errorNumber);
        return false;
    }
    if (!WriteFileReplacement(replacement, text.data(), text.size(), &errorNumber)) {
        AbandonFileReplacement(replacement);
        *error = WriteError(path, errorNumber);
        return false;
    }
    return true;
}

} // namespace

bool ReplaceDataAndState(const std::string& path, const std::string& contents,
                         const std::string& statePath, const std::string& stateText,
                         std::string* kept, std::string* error) {
    kept->clear();
    if (!HasDataLine(contents)) {
        *error = "nothing to write into " + path + ": it is left as it was";
        return false;
    }
    FileReplacement data;
    FileReplacement state;
    if (!WriteReplacement(&data, path, contents, error)) {
        return false;
    }
    if (!WriteReplacement(&state, statePath, stateText, error)) {
        AbandonFileReplacement(&data);
        return false;
    }
    if (FileHasDataLine(path)) {
        if (!CopyFile(path, path + ".bak", error)) {
            AbandonFileReplacement(&data);
            AbandonFileReplacement(&state);
            return false;
        }
        *kept = path + ".bak";
    }
    // The data file goes in place first. Should the state then fail, a
    // later import takes the lines it does not know for the pilot's own and
    // keeps them: nothing goes missing. The other way round, it would take
    // the lines new in this import, absent from the old data file, for ones
    // the pilot deleted, and leave them out.
    int errorNumber = 0;
    if (!CommitFileReplacement(&data, &errorNumber)) {
        AbandonFileReplacement(&state);
        *error = WriteError(path, errorNumber);
        return false;
    }
    if (!CommitFileReplacement(&state, &errorNumber)) {
        *error = WriteError(statePath, errorNumber);
        return false;
    }
    return true;
}

namespace {
constexpr std::size_t StreamedBlock = 64 * 1024;
} // namespace

StreamedFile::~StreamedFile() {
    if (open_ && !toStandardOutput_) {
        AbandonFileReplacement(&replacement_);
    }
}

bool StreamedFile::Open(const std::string& path, std::string* error) {
    path_ = path;
    errorNumber_ = 0;
    buffer_.clear();
    toStandardOutput_ = path == "-";
    if (toStandardOutput_) {
        open_ = true;
        return true;
    }
    if (!OpenFileReplacement(&replacement_, path.c_str(), &errorNumber_)) {
        *error = WriteError(path, errorNumber_);
        return false;
    }
    open_ = true;
    return true;
}

bool StreamedFile::Flush() {
    if (toStandardOutput_) {
        if (errorNumber_ == 0 && !buffer_.empty() &&
            (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size() ||
             std::fflush(stdout) != 0)) {
            errorNumber_ = errno != 0 ? errno : EIO;
        }
        buffer_.clear();
        return errorNumber_ == 0;
    }
    if (errorNumber_ == 0 && !buffer_.empty() &&
        !WriteFileReplacement(&replacement_, buffer_.data(), buffer_.size(), &errorNumber_) &&
        errorNumber_ == 0) {
        errorNumber_ = EIO;
    }
    buffer_.clear();
    return errorNumber_ == 0;
}

bool StreamedFile::Write(const char* bytes, std::size_t size) {
    if (!open_ || errorNumber_ != 0) {
        return false;
    }
    buffer_.append(bytes, size);
    return buffer_.size() < StreamedBlock || Flush();
}

bool StreamedFile::Commit(std::string* error) {
    if (!open_) {
        *error = WriteError(path_, EBADF);
        return false;
    }
    const bool flushed = Flush();
    open_ = false;
    if (toStandardOutput_) {
        if (!flushed) {
            *error = WriteError("standard output", errorNumber_);
        }
        return flushed;
    }
    if (!flushed) {
        AbandonFileReplacement(&replacement_);
        *error = WriteError(path_, errorNumber_);
        return false;
    }
    if (!CommitFileReplacement(&replacement_, &errorNumber_)) {
        *error = WriteError(path_, errorNumber_);
        return false;
    }
    return true;
}
