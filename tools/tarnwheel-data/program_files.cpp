/*
 * Points the system at a program directory, reads whole files, and counts, cuts and converts text.
 * UseProgramDirectory resolves the path, adds the executable's name and passes the wide result to
 * GetProgramDirectory. ReadWholeFile and ReadFileIfPresent share one reader and differ in what an
 * absent file means to them. Counting and cutting step through UTF-8 by the same rule, so their
 * character positions agree.
 */
#include "program_files.h"

#include "app/main_window.h"
#include "app/program_directory.h"
#include "input_start.h"
#include "platform/regular_file.h"
#include "platform/win_crt.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Length of the UTF-8 sequence starting at text[at], or 0 when the bytes
// there are not one.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    return Utf8SequenceLength(reinterpret_cast<const unsigned char*>(text.data()) + at,
                              text.size() - at);
}

// A byte that starts no sequence still advances by one, so a loop over the text cannot stand
// still.
std::size_t StepOf(const std::string& text, std::size_t at) {
    const std::size_t length = SequenceLength(text, at);
    return length == 0 ? 1 : length;
}

// The name init gives the program's link, and the room that leaves for its
// directory's path (without the last '/') in the program's own path, whose
// buffer ends with a null: 117 characters.
constexpr std::string_view ProgramName = "tarnwheel";
// The two ones taken off are the ending null and the '/' before the name.
constexpr int ProgramDirectoryPathRoom =
    ModulePathCapacity - 1 - 1 - static_cast<int>(ProgramName.size());

// The program's path in the directory (absolute) as the system sees it;
// false when it does not fit the system's buffer, as the program would find.
bool ModulePathIn(const std::string& directory, wchar_t (&modulePath)[ModulePathCapacity]) {
    // back() below needs at least one character.
    if (directory.empty()) {
        return false;
    }
    // The root directory already ends in a slash, so / gives /tarnwheel and not //tarnwheel.
    const std::string module =
        directory + (directory.back() == '/' ? "" : "/") + std::string(ProgramName);
    return PlatformPathFromPosix(module.c_str(), modulePath, ModulePathCapacity);
}

enum class FileRead { Read, Absent, Failed };

// Reads the whole file without exceptions. Opened only when it is a
// regular file: a FIFO in its place would wait for a writer, and a
// directory reads nothing but an error.
FileRead ReadFileOf(const std::string& path, std::string* contents, std::string* why) {
    // Emptied before opening, so an absent file leaves nothing of an earlier read behind.
    contents->clear();
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY | O_NOCTTY);
    if (fd < 0) {
        // Kept at once because stat may overwrite errno; the last branch needs the reason the open
        // failed.
        const int opened = errno;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) {
            // Only ENOENT counts as absent. A path that leads through a plain file fails with
            // ENOTDIR and is reported as an error.
            if (errno == ENOENT) {
                return FileRead::Absent;
            }
            *why = path + ": cannot be read: " + std::strerror(errno);
        } else if (S_ISDIR(info.st_mode)) {
            *why = path + ": a directory";
        } else if (!S_ISREG(info.st_mode)) {
            *why = path + ": not a regular file";
        } else {
            *why = path + ": cannot be read: " + std::strerror(opened);
        }
        return FileRead::Failed;
    }
    char piece[64 * 1024];
    for (;;) {
        const ssize_t got = read(fd, piece, sizeof piece);
        // A signal arriving before any byte was read is no failure, so the read is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *why = path + ": cannot be read: " + std::strerror(errno);
            close(fd);
            // The pieces read so far are dropped, so the caller gets no half file.
            contents->clear();
            return FileRead::Failed;
        }
        // Only 0 marks the end of the file; a read shorter than the buffer just goes round again.
        if (got == 0) {
            break;
        }
        contents->append(piece, static_cast<std::size_t>(got));
    }
    close(fd);
    return FileRead::Read;
}

} // namespace

bool FitsTheProgram(const std::string& directory) {
    wchar_t modulePath[ModulePathCapacity];
    return ModulePathIn(directory, modulePath);
}

std::string TooLongForTheProgram(const std::string& directory) {
    return "the path of " + directory + " is too long for the program: at most " +
           std::to_string(ProgramDirectoryPathRoom) + " characters";
}

bool UseProgramDirectory(const std::string& directory, std::string* error) {
    char resolved[PATH_MAX];
    if (realpath(directory.c_str(), resolved) == nullptr) {
        *error = "no directory " + directory + ": " + std::strerror(errno);
        return false;
    }
    // The system takes its directory from the path of its executable.
    wchar_t modulePath[ModulePathCapacity];
    // The room is measured after links are resolved, so a short link to a deep directory can still
    // be too long. GetProgramDirectory is asked only once the path has fitted.
    if (!ModulePathIn(resolved, modulePath) || !GetProgramDirectory(modulePath)) {
        *error = TooLongForTheProgram(directory);
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* contents) {
    // An absent file is a failure here, and the reason is dropped.
    std::string why;
    return ReadFileOf(path, contents, &why) == FileRead::Read;
}

bool ReadFileIfPresent(const std::string& path, std::string* contents, std::string* error) {
    // *error is written only when the read fails; otherwise it keeps what it held.
    return ReadFileOf(path, contents, error) != FileRead::Failed;
}

int CharacterCount(const std::string& text) {
    int count = 0;
    for (std::size_t at = 0; at < text.size(); at += StepOf(text, at)) {
        ++count;
    }
    return count;
}

std::string FirstCharacters(const std::string& text, int count) {
    std::size_t at = 0;
    // The cut falls between characters: with count 1, a leading two-byte letter is kept whole. A
    // count beyond the text gives all of it, and 0 or less gives none.
    for (int i = 0; i < count && at < text.size(); ++i) {
        at += StepOf(text, at);
    }
    return text.substr(0, at);
}

std::string Utf8Of(const wchar_t* text) {
    std::string result;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        // Each wide character is taken as one whole code point; surrogates are not paired.
        const auto code = static_cast<unsigned long>(*c);
        if (code < 0x80) {
            result += static_cast<char>(code);
        } else if (code < 0x800) {
            result += static_cast<char>(0xC0 | (code >> 6));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            result += static_cast<char>(0xE0 | (code >> 12));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (code >> 18));
            result += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return result;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    // Without a directory the name stays relative; a '/' in front would make it start at the root.
    if (directory.empty()) {
        return name;
    }
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string AsUtf8(const std::string& text) {
    bool valid = true;
    for (std::size_t at = 0; valid && at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        // A length of 0 ends the loop through valid, since at does not move then.
        valid = length != 0;
        at += length;
    }
    if (valid) {
        return text;
    }
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            result += c;
        } else {
            // Latin-1 values equal the first 256 code points, so two bytes are enough: E9 becomes
            // C3 A9.
            result += static_cast<char>(0xC0 | (byte >> 6));
            result += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return result;
}
