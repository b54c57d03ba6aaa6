#include "platform/append_file.h"

#include "platform/file_replace.h"
#include "platform/regular_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MaxAppendStreams = 4;
// The most bytes one append writes; more fails the append.
constexpr std::size_t AppendCapacity = 64 * 1024;
// Room made in each stream at the start, so that no append grows it: every
// character of the text takes at most 4 bytes.
constexpr int PreparedCharacters = AppendCapacity / 4;
constexpr std::size_t PathCapacity = 4096;

struct AppendStream {
    // A wide stream into memory, made once and kept for the whole run; its
    // buffer and the count of characters in it, updated at every flush.
    std::FILE* stream;
    wchar_t* characters;
    std::size_t count;
    bool inUse;
    bool commit;
    int target;              // the file, opened for appending
    char path[PathCapacity]; // the file, whose directory is synced on commit
};

AppendStream AppendStreams[MaxAppendStreams];
// The text of the append being finished, as the locale converts it.
unsigned char AppendBytes[AppendCapacity];

bool MakeStream(AppendStream& append) {
    append.stream = open_wmemstream(&append.characters, &append.count);
    if (append.stream == nullptr) {
        return false;
    }
    bool grown = true;
    for (int i = 0; i < PreparedCharacters && grown; ++i) {
        grown = std::fputwc(L' ', append.stream) != WEOF;
    }
    if (!grown || std::fflush(append.stream) != 0 || std::fseek(append.stream, 0, SEEK_SET) != 0) {
        std::fclose(append.stream);
        std::free(append.characters);
        append.stream = nullptr;
        append.characters = nullptr;
        return false;
    }
    return true;
}

// The stream's characters (count of them, written since it was opened) as
// the locale converts them to bytes, into AppendBytes; false when one does
// not convert or they do not fit.
bool ConvertText(const AppendStream& append, std::size_t* size) {
    std::mbstate_t state{};
    std::size_t used = 0;
    char bytes[MB_LEN_MAX];
    for (std::size_t i = 0; i < append.count; ++i) {
        const std::size_t length = std::wcrtomb(bytes, append.characters[i], &state);
        if (length == static_cast<std::size_t>(-1) || length > AppendCapacity - used) {
            return false;
        }
        std::memcpy(AppendBytes + used, bytes, length);
        used += length;
    }
    *size = used;
    return true;
}

AppendStream* StreamOf(std::FILE* file) {
    for (AppendStream& append : AppendStreams) {
        if (append.inUse && append.stream == file) {
            return &append;
        }
    }
    return nullptr;
}

// The text goes to the file in one write; when only part of it got there
// (a full disk), the file is cut back to its size before.
bool WriteText(int target, std::size_t size) {
    struct stat before {};
    if (fstat(target, &before) != 0) {
        return false;
    }
    ssize_t written = 0;
    do {
        written = write(target, AppendBytes, size);
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(size)) {
        return true;
    }
    if (written > 0) {
        while (ftruncate(target, before.st_size) != 0 && errno == EINTR) {
        }
    }
    return false;
}

} // namespace

void PrepareAppendStreams() {
    for (AppendStream& append : AppendStreams) {
        if (append.stream == nullptr && !MakeStream(append)) {
            return;
        }
    }
}

std::FILE* OpenAppendFile(const char* path, bool commit) {
    AppendStream* free = nullptr;
    for (AppendStream& append : AppendStreams) {
        if (!append.inUse && (append.stream != nullptr || MakeStream(append))) {
            free = &append;
            break;
        }
    }
    const std::size_t length = std::strlen(path);
    if (free == nullptr || length >= PathCapacity) {
        return nullptr;
    }
    const int target = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT);
    if (target < 0) {
        return nullptr;
    }
    if (commit) {
        std::memcpy(free->path, path, length + 1);
    }
    free->inUse = true;
    free->commit = commit;
    free->target = target;
    return free->stream;
}

bool CloseAppendFile(std::FILE* file, bool* done) {
    AppendStream* append = StreamOf(file);
    if (append == nullptr) {
        return false;
    }
    const bool flushed = std::fflush(append->stream) == 0 && !std::ferror(append->stream);
    std::size_t size = 0;
    bool written = flushed && ConvertText(*append, &size) && WriteText(append->target, size);
    if (written && append->commit) {
        written = fsync(append->target) == 0;
        // A file made by this append lasts only with its directory entry.
        SyncDirectoryOf(append->path, nullptr);
    }
    written = close(append->target) == 0 && written;
    if (!flushed || std::fseek(append->stream, 0, SEEK_SET) != 0) {
        // The stream failed: another is made in its place.
        std::fclose(append->stream);
        std::free(append->characters);
        append->stream = nullptr;
        append->characters = nullptr;
    }
    append->inUse = false;
    append->target = -1;
    *done = written;
    return true;
}
