// UTF-8 as the platform reads and writes it: sequences are checked strictly
// (no overlong forms, no surrogates, nothing beyond U+10FFFF), and a path's
// bytes that are not valid UTF-8 are carried as characters of an escape range.
#pragma once

#include <cstddef>

// Length of the valid UTF-8 sequence at bytes (1 to 4) and its character;
// 0 when the first byte does not start a valid sequence; -1 when the
// available bytes end inside what could still become a valid one.
int DecodeUtf8(const unsigned char* bytes, std::size_t available, char32_t* character);

// Writes the UTF-8 form of character (at most 4 bytes); 0 when it is not
// a Unicode scalar value.
int EncodeUtf8(char32_t character, unsigned char* bytes);

// A byte of a path that is not part of valid UTF-8 becomes the character
// EscapedByteBase + byte (U+10FF80..U+10FFFF, private use), and back, so any
// POSIX name survives the platform's wide form. A backslash in a POSIX name
// is carried the same way (U+10FF5C), since in the platform's form it is the
// separator: "fl\ight" stays one name and never becomes "fl/ight".
inline constexpr char32_t EscapedByteBase = 0x10FF00;
inline constexpr char32_t EscapedBackslash = EscapedByteBase + U'\\';
inline bool IsEscapedByte(char32_t character) {
    return character == EscapedBackslash ||
           (character >= EscapedByteBase + 0x80 && character <= EscapedByteBase + 0xFF);
}
