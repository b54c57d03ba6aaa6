// Run-time helpers that Linux's C library lacks, and the translation between
// the platform's path form and POSIX paths.
#include "platform/win_crt.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <sys/stat.h>

bool PosixPathFromPlatform(const wchar_t* platformPath, char* posixPath, std::size_t size) {
    if (platformPath == nullptr || posixPath == nullptr || size == 0) {
        return false;
    }
    std::size_t used = 0;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (const wchar_t* c = platformPath; *c != L'\0'; ++c) {
        const wchar_t ch = *c == L'\\' ? L'/' : *c;
        const std::size_t n = std::wcrtomb(bytes, ch, &state);
        if (n == static_cast<std::size_t>(-1) || used + n >= size) {
            posixPath[0] = '\0';
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            posixPath[used++] = bytes[i];
        }
    }
    posixPath[used] = '\0';
    return true;
}

bool PlatformPathFromPosix(const char* posixPath, wchar_t* platformPath, std::size_t size) {
    if (posixPath == nullptr || platformPath == nullptr || size == 0) {
        return false;
    }
    std::size_t used = 0;
    std::mbstate_t state{};
    const char* c = posixPath;
    const char* end = posixPath + std::strlen(posixPath);
    while (c < end) {
        wchar_t ch = 0;
        const std::size_t n = std::mbrtowc(&ch, c, static_cast<std::size_t>(end - c), &state);
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0 ||
            used + 1 >= size) {
            platformPath[0] = L'\0';
            return false;
        }
        platformPath[used++] = ch == L'/' ? L'\\' : ch;
        c += n;
    }
    platformPath[used] = L'\0';
    return true;
}

std::FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    char posixPath[4096];
    char posixMode[8];
    if (mode == nullptr || !PosixPathFromPlatform(path, posixPath, sizeof posixPath)) {
        return nullptr;
    }
    std::size_t i = 0;
    for (; mode[i] != L'\0'; ++i) {
        if (i + 1 >= sizeof posixMode || mode[i] > 0x7F) {
            return nullptr;
        }
        posixMode[i] = static_cast<char>(mode[i]);
    }
    posixMode[i] = '\0';
    std::FILE* file = std::fopen(posixPath, posixMode);
    if (file == nullptr) {
        return nullptr;
    }
    // A directory opens for reading on Linux; as a data file it is absent.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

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
        if (value <= std::int64_t{INT32_MAX} + 1) {
            value = value * 10 + (*c - L'0');
        }
    }
    if (negative) {
        value = -value;
    }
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
    wchar_t digits[34];
    int count = 0;
    const bool negative = radix == 10 && value < 0;
    // Other radixes show the bit pattern, as an unsigned value.
    std::uint32_t magnitude =
        negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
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
    if (length < 0) {
        buffer[0] = L'\0';
        return -1;
    }
    const std::size_t kept =
        static_cast<std::size_t>(length) < count ? static_cast<std::size_t>(length) : count - 1;
    std::wmemcpy(buffer, whole, kept);
    buffer[kept] = L'\0';
    return static_cast<std::size_t>(length) < count ? length : -1;
}

int wsprintfW(wchar_t* buffer, const wchar_t* format, ...) {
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
        default:
            put(*f);
            break;
        }
    }
    va_end(arguments);
    buffer[used] = L'\0';
    return static_cast<int>(used);
}
