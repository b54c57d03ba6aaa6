// Run-time helpers that Linux's C library lacks, and the translation between
// the platform's path form and POSIX paths. Files are opened in file_stream.cpp.
#include "platform/win_crt.h"

#include "platform/utf8.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <cwctype>

// Goes through the path one wide character at a time. On a path that does not fit or convert,
// posixPath becomes an empty string, so no half path is left in it.
bool PosixPathFromPlatform(const wchar_t* platformPath, char* posixPath, std::size_t size) {
    if (platformPath == nullptr || posixPath == nullptr || size == 0) {
        return false;
    }
    std::size_t used = 0;
    for (const wchar_t* c = platformPath; *c != L'\0'; ++c) {
        const char32_t ch = *c == L'\\' ? U'/' : static_cast<char32_t>(*c);
        unsigned char bytes[4];
        int n = 0;
        // An escaped byte goes out as that single byte without UTF-8 encoding, which restores
        // names that were not valid UTF-8.
        if (IsEscapedByte(ch)) {
            bytes[0] = static_cast<unsigned char>(ch - EscapedByteBase);
            n = 1;
        } else {
            n = EncodeUtf8(ch, bytes);
        }
        // The >= keeps a place for the terminator: with size 4, "abc" fits and "abcd" fails.
        if (n == 0 || used + static_cast<std::size_t>(n) >= size) {
            posixPath[0] = '\0';
            return false;
        }
        for (int i = 0; i < n; ++i) {
            posixPath[used++] = static_cast<char>(bytes[i]);
        }
    }
    posixPath[used] = '\0';
    return true;
}

bool PlatformPathFromPosix(const char* posixPath, wchar_t* platformPath, std::size_t size) {
    if (posixPath == nullptr || platformPath == nullptr || size == 0) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(posixPath);
    const std::size_t length = std::strlen(posixPath);
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < length) {
        // Each turn of the loop stores exactly one character, in either branch, so this one check
        // covers both and leaves room for the terminator.
        if (used + 1 >= size) {
            platformPath[0] = L'\0';
            return false;
        }
        char32_t ch = 0;
        const int n = DecodeUtf8(bytes + at, length - at, &ch);
        // A backslash within a POSIX name has to be escaped, or the way back would turn it into a
        // slash and name another file.
        if (n <= 0 || IsEscapedByte(ch) || ch == U'\\') {
            // Not UTF-8, a backslash within a name, or a character of the
            // escape range itself: each byte is carried alone, so the way
            // back gives the same bytes.
            platformPath[used++] = static_cast<wchar_t>(EscapedByteBase + bytes[at]);
            // Moves on by one byte even when the character took several; the bytes after it are
            // then met one at a time and escaped in the same way.
            ++at;
            continue;
        }
        platformPath[used++] = ch == U'/' ? L'\\' : static_cast<wchar_t>(ch);
        at += static_cast<std::size_t>(n);
    }
    platformPath[used] = L'\0';
    return true;
}

// Skips blanks, takes one sign at most and stops at the first character that is no digit: "12ab"
// gives 12, and a text without digits gives 0.
LONG _wtol(const wchar_t* text) {
    if (text == nullptr) {
        return 0;
    }
    const wchar_t* c = text;
    while (std::iswspace(static_cast<wint_t>(*c))) {
        ++c;
    }
    bool negative = false;
    if (*c == L'+' || *c == L'-') {
        negative = *c == L'-';
        ++c;
    }
    std::int64_t value = 0;
    for (; *c >= L'0' && *c <= L'9'; ++c) {
        // No digit is added once value is above 2147483648, so it stays below 22 thousand million
        // however long the text is. That number itself must still be reached exactly, because with
        // a minus it is INT32_MIN.
        if (value <= std::int64_t{INT32_MAX} + 1) {
            value = value * 10 + (*c - L'0');
        }
    }
    if (negative) {
        value = -value;
    }
    // Out of range values end at the nearest limit: "3000000000" gives 2147483647.
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<LONG>(value);
}

wchar_t* _itow(int value, wchar_t* buffer, int radix) {
    if (buffer == nullptr) {
        return buffer;
    }
    if (radix < 2 || radix > 36) {
        buffer[0] = L'\0';
        return buffer;
    }
    // Radix 2 needs the most digits, 32. The size of the caller's buffer is not known here, so it
    // must hold the digits, a sign and the terminator.
    wchar_t digits[34];
    int count = 0;
    // In radix 16 the value -1 becomes "ffffffff". The unsigned negation below also works for the
    // lowest int, whose magnitude 2147483648 does not fit an int.
    const bool negative = radix == 10 && value < 0;
    // Other radixes show the bit pattern, as an unsigned value.
    std::uint32_t magnitude =
        negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // The test comes last so that 0 still gives one digit. Digits are produced lowest first, which
    // is why they are copied out backwards.
    do {
        const std::uint32_t digit = magnitude % static_cast<std::uint32_t>(radix);
        digits[count++] = static_cast<wchar_t>(digit < 10 ? L'0' + digit : L'a' + digit - 10);
        magnitude /= static_cast<std::uint32_t>(radix);
    } while (magnitude != 0);
    int out = 0;
    if (negative) {
        buffer[out++] = L'-';
    }
    while (count > 0) {
        buffer[out++] = digits[--count];
    }
    buffer[out] = L'\0';
    return buffer;
}

int _snwprintf(wchar_t* buffer, std::size_t count, const wchar_t* format, ...) {
    if (buffer == nullptr || count == 0 || format == nullptr) {
        return -1;
    }
    // Formatted whole first, so that a result that does not fit is cut
    // rather than lost.
    wchar_t whole[1024];
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vswprintf(whole, 1024, format, arguments);
    va_end(arguments);
    // vswprintf returns a negative number for a failed conversion and also for a text of more than
    // 1023 characters; both leave an empty string.
    if (length < 0) {
        buffer[0] = L'\0';
        return -1;
    }
    // With count 4, "abc" is kept whole and 3 is returned, while "abcde" becomes "abc" and the
    // result is -1.
    const std::size_t kept =
        static_cast<std::size_t>(length) < count ? static_cast<std::size_t>(length) : count - 1;
    std::wmemcpy(buffer, whole, kept);
    buffer[kept] = L'\0';
    return static_cast<std::size_t>(length) < count ? length : -1;
}

int wsprintfW(wchar_t* buffer, const wchar_t* format, ...) {
    // The caller's buffer size is not passed in: up to 1023 characters and the terminator are
    // written, and put drops the rest without notice.
    constexpr std::size_t capacity = 1024;
    if (buffer == nullptr || format == nullptr) {
        return 0;
    }
    std::size_t used = 0;
    auto put = [&](wchar_t ch) {
        if (used + 1 < capacity) {
            buffer[used++] = ch;
        }
    };
    std::va_list arguments;
    va_start(arguments, format);
    for (const wchar_t* f = format; *f != L'\0'; ++f) {
        // A % at the very end has no letter after it and is copied as it stands.
        if (*f != L'%' || f[1] == L'\0') {
            put(*f);
            continue;
        }
        ++f;
        switch (*f) {
        case L'S': {
            // Narrow text: each byte becomes the character of the same value.
            const char* text = va_arg(arguments, const char*);
            for (; text != nullptr && *text != '\0'; ++text) {
                put(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
            }
            break;
        }
        case L's': {
            const wchar_t* text = va_arg(arguments, const wchar_t*);
            for (; text != nullptr && *text != L'\0'; ++text) {
                put(*text);
            }
            break;
        }
        case L'd':
        case L'u': {
            wchar_t digits[34];
            if (*f == L'd') {
                _itow(va_arg(arguments, int), digits, 10);
            } else {
                const unsigned value = va_arg(arguments, unsigned);
                std::swprintf(digits, 34, L"%u", value);
            }
            for (const wchar_t* d = digits; *d != L'\0'; ++d) {
                put(*d);
            }
            break;
        }
        // Other letters are copied without their % and take no argument, so "%%" gives "%". Widths
        // are not read: "%5d" gives "5d", and its number is left for the next conversion.
        default:
            put(*f);
            break;
        }
    }
    va_end(arguments);
    buffer[used] = L'\0';
    return static_cast<int>(used);
}
