/*
 * Judges an input by its leading bytes, without reading a file or keeping state. CompressionOf()
 * and EncodingOf() compare them with known signatures, while MostlyNotText() walks a whole block
 * with IsTextCharacter() and Utf8SequenceLength() and counts what does not read as text.
 */
#include "input_start.h"

#include "platform/utf8.h"

#include <cstring>

namespace {

// The length is passed because some signatures hold zero bytes, and the size test comes first so
// that memcmp() stays inside short inputs.
bool StartsWith(const unsigned char* bytes, std::size_t size, const char* magic,
                std::size_t length) {
    return size >= length && std::memcmp(bytes, magic, length) == 0;
}

} // namespace

const char* CompressionOf(const unsigned char* bytes, std::size_t size) {
    if (StartsWith(bytes, size, "\x1F\x8B", 2)) {
        return "gzip";
    }
    // A local file header, an empty archive, a spanned archive.
    if (StartsWith(bytes, size, "PK\x03\x04", 4) || StartsWith(bytes, size, "PK\x05\x06", 4) ||
        StartsWith(bytes, size, "PK\x07\x08", 4)) {
        return "zip";
    }
    if (StartsWith(bytes, size, "7z\xBC\xAF\x27\x1C", 6)) {
        return "7z";
    }
    // The literal is split because a hex escape takes in every hex digit after it: \xFD7 would be
    // one escape.
    if (StartsWith(bytes, size,
                   "\xFD"
                   "7zXZ\x00",
                   6)) {
        return "xz";
    }
    // "BZh", the block size digit, then a block or the end of the stream:
    // text that merely begins with "BZh" is no bzip2.
    if (size >= 10 && StartsWith(bytes, size, "BZh", 3) && bytes[3] >= '1' && bytes[3] <= '9' &&
        (std::memcmp(bytes + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0 ||
         std::memcmp(bytes + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0)) {
        return "bzip2";
    }
    return nullptr;
}

InputEncoding EncodingOf(const unsigned char* bytes, std::size_t size, std::size_t* markLength) {
    // UTF-32 little-endian begins as UTF-16 little-endian does: test it first.
    if (StartsWith(bytes, size, "\xFF\xFE\x00\x00", 4)) {
        *markLength = 4;
        return InputEncoding::Utf32Le;
    }
    if (StartsWith(bytes, size, "\x00\x00\xFE\xFF", 4)) {
        *markLength = 4;
        return InputEncoding::Utf32Be;
    }
    if (StartsWith(bytes, size, "\xFF\xFE", 2)) {
        *markLength = 2;
        return InputEncoding::Utf16Le;
    }
    if (StartsWith(bytes, size, "\xFE\xFF", 2)) {
        *markLength = 2;
        return InputEncoding::Utf16Be;
    }
    *markLength = StartsWith(bytes, size, "\xEF\xBB\xBF", 3) ? 3 : 0;
    return InputEncoding::Utf8;
}

// Codes from 0x80 up count as text, C1 controls and the replacement character included.
bool IsTextCharacter(unsigned long code) {
    if (code >= 0x20 && code != 0x7F) {
        return true;
    }
    return code == '\t' || code == '\n' || code == '\r' || code == '\f' || code == '\v' ||
           code == 0x1A;
}

std::size_t Utf8SequenceLength(const unsigned char* bytes, std::size_t size) {
    char32_t character = 0;
    const int length = DecodeUtf8(bytes, size, &character);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

// The share is tested as notText * 3 > size: of 9 bytes, 3 bad ones pass (9 > 9 is false) and 4 do
// not (12 > 9). An empty block gives -1.
long long MostlyNotText(const unsigned char* bytes, std::size_t size) {
    std::size_t notText = 0;
    long long first = -1;
    for (std::size_t at = 0; at < size;) {
        const unsigned char byte = bytes[at];
        std::size_t step = 1;
        bool text = true;
        if (byte < 0x80) {
            // Stricter than IsTextCharacter() on its own: form feed, vertical tab and Ctrl-Z count
            // against a recording.
            text = IsTextCharacter(byte) && byte != '\f' && byte != '\v' && byte != 0x1A;
        } else {
            step = Utf8SequenceLength(bytes + at, size - at);
            // A sequence cut off by the end of the block still counts as text.
            text = step != 0 || size - at < 4;
            // A byte that starts no sequence is stepped over singly, so the byte after it is
            // judged afresh.
            step = step == 0 ? 1 : step;
        }
        if (!text) {
            ++notText;
            first = first < 0 ? static_cast<long long>(at) : first;
        }
        at += step;
    }
    return notText * 3 > size ? first : -1;
}
