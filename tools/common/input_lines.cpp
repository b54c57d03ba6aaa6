/*
 * Turns a file, an open stream or text in memory into UTF-8 lines, one at a time. Fill() keeps a
 * block of raw bytes topped up from whichever source is attached, Start() finds the encoding once
 * from the first bytes, and ReadLine() takes characters off the block through Decode() until a
 * line feed. Open() also refuses directories, compressed files and recordings that are mostly not
 * text before it returns. A failure is remembered in error_, which stops later reads until Reset()
 * clears it.
 */
#include "input_lines.h"

#include "platform/utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t BlockSize = 64 * 1024;
constexpr unsigned long Replacement = 0xFFFD;

void AppendUtf8(unsigned long code, std::string* text) {
    unsigned char bytes[4];
    const int length = EncodeUtf8(static_cast<char32_t>(code), bytes);
    text->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

unsigned long Unit16(const unsigned char* p, bool little) {
    return little ? (p[0] | (p[1] << 8)) : ((p[0] << 8) | p[1]);
}

unsigned long Unit32(const unsigned char* p, bool little) {
    // Widened before the shifts: a top byte of 0x80 or more shifted by 24 as an int would reach
    // the sign bit.
    const unsigned long b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
    return little ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24))
                  : ((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
}

// "-": standard input, copied whole into an unnamed file first, so that it
// is judged and read again like any file. -1 with errno set when it cannot.
int StandardInputCopy() {
    std::FILE* copy = std::tmpfile();
    if (copy == nullptr) {
        return -1;
    }
    std::vector<char> block(BlockSize);
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || (got > 0 && std::fwrite(block.data(), 1, static_cast<std::size_t>(got),
                                               copy) != static_cast<std::size_t>(got))) {
            // fclose() may change errno, and the caller's message needs the reason of the read or
            // write that failed.
            const int saved = errno;
            std::fclose(copy);
            errno = saved;
            return -1;
        }
        if (got == 0) {
            break;
        }
    }
    // The flush puts buffered bytes into the file first; the duplicate descriptor then outlives
    // the fclose() below. It shares the file offset, which stands at the end after the writing,
    // hence the rewind.
    const int fd = std::fflush(copy) == 0 ? dup(fileno(copy)) : -1;
    const int saved = errno;
    std::fclose(copy);
    if (fd >= 0 && lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    errno = saved;
    return fd;
}

} // namespace

InputLines::InputLines() : block_(BlockSize) {}

InputLines::~InputLines() {
    if (owned_ && file_ != nullptr) {
        std::fclose(file_);
    }
}

// Returns the object to its unread state for a new source, closing only a stream that Open() made.
// Clearing error_ makes the object usable again after a refusal.
void InputLines::Reset(InputContent content) {
    if (owned_ && file_ != nullptr) {
        std::fclose(file_);
    }
    file_ = nullptr;
    owned_ = false;
    memory_ = nullptr;
    memoryLeft_ = 0;
    begin_ = end_ = 0;
    blockOffset_ = 0;
    remaining_ = -1;
    atEnd_ = false;
    started_ = false;
    content_ = content;
    encoding_ = InputEncoding::Utf8;
    latin1Whole_ = latin1Seen_ = false;
    lineNumber_ = 0;
    path_.clear();
    what_.clear();
    error_.clear();
    problems_ = MessageList();
}

bool InputLines::Refuse(const std::string& what) {
    error_ = path_.empty() ? what : path_ + ": " + what;
    return false;
}

bool InputLines::Open(const std::string& path, const std::string& whatItReads, InputContent content,
                      std::string* error) {
    Reset(content);
    path_ = path;
    what_ = whatItReads;
    struct stat status {};
    const int fd =
        path == "-" ? StandardInputCopy() : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Refuse(errno == EISDIR ? "a directory"
                               : std::string("cannot be read: ") + std::strerror(errno));
        *error = error_;
        return false;
    }
    // open() for reading succeeds on a directory, so the descriptor itself has to be asked.
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        Refuse("a directory");
        *error = error_;
        return false;
    }
    file_ = fdopen(fd, "rb");
    if (file_ == nullptr) {
        close(fd);
        Refuse(std::string("cannot be read: ") + std::strerror(errno));
        *error = error_;
        return false;
    }
    // Owned from here on: when a check below refuses the input, the next Reset() or the destructor
    // closes the stream.
    owned_ = true;
    Fill();
    if (Failed()) {
        *error = error_;
        return false;
    }
    const unsigned char* start = block_.data();
    const std::size_t size = end_;
    if (const char* compression = CompressionOf(start, size)) {
        Refuse(std::string("compressed (") + compression + "); unpack it first");
        *error = error_;
        return false;
    }
    Start();
    // Text needs no such check, as ReadLine() refuses its first control character. The offset
    // found counts from after the byte-order mark, so begin_ is added: byte 5 behind a 3-byte mark
    // is reported as byte 8.
    if (content == InputContent::Recording && encoding_ == InputEncoding::Utf8) {
        const long long first = MostlyNotText(start + begin_, end_ - begin_);
        if (first >= 0) {
            Refuse("binary data at byte " + std::to_string(first + static_cast<long long>(begin_)) +
                   ", not " + what_);
            *error = error_;
            return false;
        }
    }
    return true;
}

void InputLines::Attach(std::FILE* file, InputContent content, long long endOffset) {
    Reset(content);
    file_ = file;
    remaining_ = endOffset;
}

// The second pass is limited to the bytes taken from the source so far, buffered ones included:
// with blockOffset_ 65533 and end_ 467 it ends at byte 66000. Restarting before the first pass is
// through therefore ends the second at that byte too. The next ReadLine() finds the encoding
// afresh.
bool InputLines::Restart() {
    if (Failed()) {
        return false;
    }
    std::FILE* file = file_;
    const bool owned = owned_;
    const long long read = blockOffset_ + static_cast<long long>(end_);
    if (file == nullptr || std::fseek(file, 0, SEEK_SET) != 0) {
        return Refuse(std::string("cannot be read again: ") + std::strerror(errno));
    }
    std::string path = path_;
    std::string what = what_;
    owned_ = false; // kept open through the reset
    Reset(content_);
    file_ = file;
    owned_ = owned;
    path_ = path;
    what_ = what;
    remaining_ = read;
    return true;
}

void InputLines::AttachText(const std::string& text, InputContent content) {
    Reset(content);
    memory_ = reinterpret_cast<const unsigned char*>(text.data());
    memoryLeft_ = text.size();
}

// Moves the unread bytes to the front and adds new ones behind them; blockOffset_ grows by what
// begin_ loses, so their sum stays the input position. Call it only with room in the block, since
// getting 0 bytes, for whatever reason, marks the end of the input.
bool InputLines::Fill() {
    if (begin_ > 0) {
        std::memmove(block_.data(), block_.data() + begin_, end_ - begin_);
        blockOffset_ += static_cast<long long>(begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    std::size_t room = block_.size() - end_;
    if (remaining_ >= 0 && static_cast<long long>(room) > remaining_) {
        room = static_cast<std::size_t>(remaining_);
    }
    std::size_t got = 0;
    if (room == 0 || atEnd_) {
        got = 0;
    } else if (memory_ != nullptr) {
        got = room < memoryLeft_ ? room : memoryLeft_;
        std::memcpy(block_.data() + end_, memory_, got);
        memory_ += got;
        memoryLeft_ -= got;
    } else if (file_ != nullptr) {
        got = std::fread(block_.data() + end_, 1, room, file_);
        if (got < room && std::ferror(file_)) {
            Refuse(std::string("cannot be read: ") + std::strerror(errno));
        }
    }
    if (got == 0) {
        atEnd_ = true;
    }
    if (remaining_ >= 0) {
        remaining_ -= static_cast<long long>(got);
    }
    end_ += got;
    return got > 0;
}

void InputLines::Start() {
    started_ = true;
    // The longest byte-order mark takes 4 bytes, so a shorter start is topped up before it is
    // judged.
    while (end_ < 4 && !atEnd_ && Fill()) {
    }
    std::size_t mark = 0;
    encoding_ = EncodingOf(block_.data(), end_, &mark);
    begin_ = mark;
    if (encoding_ != InputEncoding::Utf8 || content_ != InputContent::Text) {
        return;
    }
    // Text whose first block is not UTF-8 is Latin-1 throughout, as files
    // from older editors are.
    for (std::size_t at = begin_; at < end_;) {
        const std::size_t length = Utf8SequenceLength(block_.data() + at, end_ - at);
        // A sequence that fails with fewer than 4 bytes left may merely be cut by the block's end,
        // so it decides nothing here; Decode() judges it once more bytes are in.
        if (length == 0 && (atEnd_ || end_ - at >= 4)) {
            latin1Whole_ = true;
            return;
        }
        at += length == 0 ? 1 : length;
    }
}

// Needs at least one unread byte, and 4 unless the input is ending, so that a whole UTF-8 sequence
// or surrogate pair is in view. It leaves begin_ alone: the caller moves on by *step.
unsigned long InputLines::Decode(std::size_t* step, bool* raw) {
    const unsigned char* p = block_.data() + begin_;
    const std::size_t left = end_ - begin_;
    *raw = false;
    *step = 1;
    switch (encoding_) {
    case InputEncoding::Utf8: {
        if (p[0] < 0x80) {
            return p[0];
        }
        if (content_ == InputContent::Recording) {
            *raw = true; // a recording's bytes are passed on as they are
            return p[0];
        }
        char32_t code = 0;
        const int length = latin1Whole_ ? 0 : DecodeUtf8(p, left, &code);
        // A byte's value is its Latin-1 code point: 0xE9 becomes U+00E9 and goes into the line as
        // C3 A9.
        if (length <= 0) {
            latin1Seen_ = latin1Seen_ || !latin1Whole_;
            return p[0];
        }
        *step = static_cast<std::size_t>(length);
        return code;
    }
    case InputEncoding::Utf16Le:
    case InputEncoding::Utf16Be: {
        const bool little = encoding_ == InputEncoding::Utf16Le;
        if (left < 2) {
            *step = left;
            return Replacement;
        }
        *step = 2;
        const unsigned long unit = Unit16(p, little);
        if (unit < 0xD800 || unit > 0xDFFF) {
            return unit;
        }
        if (unit <= 0xDBFF && left >= 4) {
            const unsigned long low = Unit16(p + 2, little);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                *step = 4;
                // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        // An unpaired surrogate takes 2 bytes only, so the unit after it is still read in its own
        // right.
        return Replacement;
    }
    case InputEncoding::Utf32Le:
    case InputEncoding::Utf32Be: {
        if (left < 4) {
            *step = left;
            return Replacement;
        }
        *step = 4;
        const unsigned long code = Unit32(p, encoding_ == InputEncoding::Utf32Le);
        return code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? Replacement : code;
    }
    }
    return Replacement;
}

bool InputLines::ReadLine(std::string* line, bool keepEnd) {
    line->clear();
    if (Failed()) {
        return false;
    }
    if (!started_) {
        Fill();
        Start();
    }
    const long long lineStart = blockOffset_ + static_cast<long long>(begin_);
    bool any = false;
    bool ended = false;
    bool tooLong = false;
    while (!ended) {
        if (end_ - begin_ < 4 && !atEnd_) {
            Fill();
        }
        if (Failed()) {
            return false;
        }
        if (begin_ == end_) {
            break;
        }
        any = true;
        std::size_t step = 1;
        bool raw = false;
        const unsigned long code = Decode(&step, &raw);
        if (content_ == InputContent::Text && !IsTextCharacter(code)) {
            return Refuse("binary data at byte " +
                          std::to_string(blockOffset_ + static_cast<long long>(begin_)) +
                          (what_.empty() ? std::string() : ", not " + what_));
        }
        begin_ += step;
        if (code == '\n') {
            ended = true;
        } else if (!tooLong) {
            if (raw) {
                *line += static_cast<char>(code);
            } else {
                AppendUtf8(code, line);
            }
            // Measured on the converted UTF-8, without the line feed. The rest of a long line is
            // still decoded up to its end but not stored, which bounds memory and lets the next
            // line start in the right place.
            if (line->size() > MaxInputLine) {
                tooLong = true;
                line->clear();
            }
        }
    }
    if (!any) {
        return false;
    }
    // A skipped line is counted too and returned as an empty one, so the numbers of later lines
    // still match the file.
    ++lineNumber_;
    if (tooLong) {
        const long long length =
            blockOffset_ + static_cast<long long>(begin_) - lineStart - (ended ? 1 : 0);
        problems_.Add("line " + std::to_string(lineNumber_) + ": longer than 64 KiB (" +
                      std::to_string(length) + " bytes); skipped");
        line->clear();
        return true;
    }
    // A carriage return was stored like other characters: with keepEnd it stays ahead of the line
    // feed, otherwise one at the end is dropped.
    if (keepEnd) {
        if (ended) {
            *line += '\n';
        }
    } else if (!line->empty() && line->back() == '\r') {
        line->pop_back();
    }
    return true;
}

bool InputLines::Next(std::string* line) {
    return ReadLine(line, false);
}

bool InputLines::NextWithEnd(std::string* line) {
    return ReadLine(line, true);
}

// A late line can still set a Latin-1 flag, so the answer is final only after the last line is
// read.
std::string InputLines::EncodingSummary() const {
    if (!ReadAsLatin1()) {
        return std::string();
    }
    return (path_.empty() ? std::string("the input") : path_) + ": not UTF-8, read as Latin-1";
}
