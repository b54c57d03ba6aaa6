// What the first bytes of an input say it is: a compressed archive, text in
// an encoding named by its byte-order mark, or data that is no text at all.
#pragma once

#include <cstddef>

// How an input is judged: Text refuses the first control byte (a CUP or
// OpenAir file holds none); Recording carries what a receiver sent, stray
// control bytes included, and is refused only when mostly not text.
enum class InputContent { Text, Recording };

enum class InputEncoding { Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// The name of the compression the bytes begin with ("gzip", "zip", "7z",
// "bzip2", "xz"), or nullptr.
const char* CompressionOf(const unsigned char* bytes, std::size_t size);

// The encoding a byte-order mark at the start names, UTF-8 without one;
// the mark's length in *markLength (0 without).
InputEncoding EncodingOf(const unsigned char* bytes, std::size_t size, std::size_t* markLength);

// Whether text may hold the character: anything but the control characters
// other than tab, line feed, carriage return, form feed, vertical tab and
// the DOS end-of-file mark (Ctrl-Z).
bool IsTextCharacter(unsigned long code);

// For a recording's first block: the offset of its first byte that is no
// text when more than a third of the block is no text (control bytes, bytes
// that form no UTF-8); -1 when it reads as text.
long long MostlyNotText(const unsigned char* bytes, std::size_t size);

// Length of the UTF-8 sequence at bytes[0], or 0 when it is none (also when
// it is cut off by the end of the bytes).
std::size_t Utf8SequenceLength(const unsigned char* bytes, std::size_t size);
