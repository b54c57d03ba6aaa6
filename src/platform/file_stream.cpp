// The platform's data files: opened only when they are regular files, read
// as UTF-8 with a Latin-1 fallback, appended whole or not at all (see
// append_file.h), and rewritten through a temporary file that replaces the
// old one only when it is complete on disk.
#include "platform/append_file.h"
#include "platform/file_replace.h"
#include "platform/regular_file.h"
#include "platform/utf8.h"
#include "platform/win_crt.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t PathCapacity = 4096;

// A rewritten stream, whose text replaces its file at CloseDataFile.
struct WrittenStream {
    std::FILE* stream = nullptr;
    FileReplacement replacement; // the rewrite in progress
};

constexpr int MaxWrittenStreams = 8;
WrittenStream WrittenStreams[MaxWrittenStreams];

WrittenStream* FreeSlot() {
    for (WrittenStream& slot : WrittenStreams) {
        if (slot.stream == nullptr) {
            return &slot;
        }
    }
    return nullptr;
}

WrittenStream* SlotOf(std::FILE* stream) {
    for (WrittenStream& slot : WrittenStreams) {
        if (slot.stream != nullptr && slot.stream == stream) {
            return &slot;
        }
    }
    return nullptr;
}

bool WriteAll(int fd, const unsigned char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// A stream over an anonymous in-memory file: the C library's wide
// functions work on it as on any file.
std::FILE* MemoryStream(int* fd, const char* mode) {
    *fd = memfd_create("tarnwheel-text", MFD_CLOEXEC);
    if (*fd < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(*fd, mode);
    if (stream == nullptr) {
        close(*fd);
    }
    return stream;
}

enum class Recoding { Unchanged, Changed, Failed };

// Copies the file's bytes to out as valid UTF-8: each byte that is not part
// of a valid sequence becomes the UTF-8 form of the character of the same
// value, and a byte-order mark at the very start is dropped. Without out
// (-1) it only looks, and stops at the first byte that would change.
Recoding CopyAsUtf8(int in, int out) {
    unsigned char input[16 * 1024];
    unsigned char output[2 * sizeof input];
    std::size_t held = 0; // bytes carried over from the last read
    bool first = true;
    bool atEnd = false;
    bool changed = false;
    while (!atEnd) {
        const ssize_t n = read(in, input + held, sizeof input - held);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Recoding::Failed;
        }
        atEnd = n == 0;
        const std::size_t available = held + static_cast<std::size_t>(n);
        std::size_t at = 0;
        if (first) {
            if (available < 3 && !atEnd) {
                held = available;
                continue;
            }
            first = false;
            if (available >= 3 && input[0] == 0xEF && input[1] == 0xBB && input[2] == 0xBF) {
                at = 3;
                changed = true;
            }
        }
        std::size_t used = 0;
        while (at < available && !(changed && out < 0)) {
            if (input[at] < 0x80) {
                output[used++] = input[at++];
                continue;
            }
            char32_t ch = 0;
            const int length = DecodeUtf8(input + at, available - at, &ch);
            if (length < 0 && !atEnd) {
                break; // the rest of the sequence comes with the next read
            }
            if (length > 0) {
                std::memcpy(output + used, input + at, static_cast<std::size_t>(length));
                used += static_cast<std::size_t>(length);
                at += static_cast<std::size_t>(length);
            } else {
                used += static_cast<std::size_t>(EncodeUtf8(input[at], output + used));
                ++at;
                changed = true;
            }
        }
        if (out < 0) {
            if (changed) {
                return Recoding::Changed;
            }
        } else if (!WriteAll(out, output, used)) {
            return Recoding::Failed;
        }
        held = available - at;
        std::memmove(input, input + at, held);
    }
    return changed ? Recoding::Changed : Recoding::Unchanged;
}

std::FILE* OpenForReading(const char* path) {
    const int file = OpenRegularFile(path, O_RDONLY);
    if (file < 0) {
        return nullptr;
    }
    // Plain UTF-8 is read from the file itself; anything else through a
    // copy made valid.
    const Recoding looked = CopyAsUtf8(file, -1);
    if (looked == Recoding::Unchanged && lseek(file, 0, SEEK_SET) == 0) {
        std::FILE* stream = fdopen(file, "r");
        if (stream == nullptr) {
            close(file);
        }
        return stream;
    }
    int text = -1;
    std::FILE* stream = looked == Recoding::Changed && lseek(file, 0, SEEK_SET) == 0
                            ? MemoryStream(&text, "r")
                            : nullptr;
    if (stream == nullptr) {
        close(file);
        return nullptr;
    }
    const bool copied = CopyAsUtf8(file, text) != Recoding::Failed;
    close(file);
    if (!copied || lseek(text, 0, SEEK_SET) != 0) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

std::FILE* OpenForReplacing(const char* path) {
    WrittenStream* slot = FreeSlot();
    if (slot == nullptr || !OpenFileReplacement(&slot->replacement, path, nullptr)) {
        return nullptr;
    }
    // The stream writes through its own descriptor; the replacement's is
    // synced at commit.
    const int streamFd = fcntl(slot->replacement.fd, F_DUPFD_CLOEXEC, 0);
    std::FILE* stream = streamFd >= 0 ? fdopen(streamFd, "w") : nullptr;
    if (stream == nullptr) {
        if (streamFd >= 0) {
            close(streamFd);
        }
        AbandonFileReplacement(&slot->replacement);
        return nullptr;
    }
    slot->stream = stream;
    return stream;
}

// The stream's text complete in the temporary file, or the old file stays.
bool FinishReplace(WrittenStream& slot) {
    bool done = std::fflush(slot.stream) == 0 && !std::ferror(slot.stream);
    done = std::fclose(slot.stream) == 0 && done;
    if (!done) {
        AbandonFileReplacement(&slot.replacement);
        return false;
    }
    return CommitFileReplacement(&slot.replacement, nullptr);
}

} // namespace

std::FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    char posixPath[PathCapacity];
    if (path == nullptr || mode == nullptr ||
        !PosixPathFromPlatform(path, posixPath, sizeof posixPath)) {
        return nullptr;
    }
    PrepareAppendStreams();
    if (std::wcscmp(mode, L"r") == 0) {
        return OpenForReading(posixPath);
    }
    if (std::wcscmp(mode, L"a") == 0 || std::wcscmp(mode, L"ac") == 0) {
        return OpenAppendFile(posixPath, mode[1] == L'c');
    }
    if (std::wcscmp(mode, L"w") == 0) {
        return OpenForReplacing(posixPath);
    }
    return nullptr;
}

int CloseDataFile(std::FILE* file) {
    if (file == nullptr) {
        return EOF;
    }
    bool appended = false;
    if (CloseAppendFile(file, &appended)) {
        return appended ? 0 : EOF;
    }
    WrittenStream* slot = SlotOf(file);
    if (slot == nullptr) {
        return std::fclose(file);
    }
    const bool done = FinishReplace(*slot);
    *slot = WrittenStream{};
    return done ? 0 : EOF;
}
