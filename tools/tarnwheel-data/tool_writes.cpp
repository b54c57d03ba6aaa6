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
