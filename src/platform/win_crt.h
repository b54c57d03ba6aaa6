// Run-time helpers that the C library on Linux lacks. Everything else the
// system uses (fgetws, fputws, wcstod, wcstol, towupper, swprintf, ...) comes
// from the C library itself.
#pragma once

#include "platform/win_types.h"

#include <cstddef>
#include <cstdio>
#include <cwchar>

// Opens a data file named by a platform path ("\dir\file.txt"); the mode is
// one of the text modes "r", "w", "a" or "ac". Null when the path does not fit or
// names anything but a regular file (or a link to one): a directory, a FIFO
// or a device reads as missing, and opening never blocks.
//   "r": the file's bytes read as UTF-8; a byte that is not part of valid
//        UTF-8 reads as the character of the same value (Latin-1), and a
//        byte-order mark at the very start is skipped.
//   "a": the text written reaches the end of the file at CloseDataFile, in
//        one write: whole, or (on a full disk) not at all. Nothing is
//        allocated.
//   "ac": as "a", with the commit flag: the text is on the disk (synced)
//        when CloseDataFile returns.
//   "w": the text goes to a temporary file beside it, which replaces the
//        file at CloseDataFile once it is completely on disk; until then,
//        and on any failure, the previous file stays as it was.
std::FILE* _wfopen(const wchar_t* path, const wchar_t* mode);

// Closes a file from _wfopen; for "a" and "w" this is where its text is
// committed. Returns 0, or EOF when the text did not reach the file.
int CloseDataFile(std::FILE* file);

// Decimal integer with optional leading blanks and sign; no digits give 0.
// Values beyond the 32-bit range saturate.
LONG _wtol(const wchar_t* text);

// Formats value in the given radix (2 to 36) into buffer, which must hold 34
// characters; returns buffer.
wchar_t* _itow(int value, wchar_t* buffer, int radix);

// Formats into buffer of count characters. The result is always terminated
// within count characters; a longer result is cut to count - 1 characters and
// -1 is returned, otherwise the number of characters written.
int _snwprintf(wchar_t* buffer, std::size_t count, const wchar_t* format, ...);

// Formats into buffer, which holds 1024 characters at most. Supports %S
// (narrow text, one character per byte), %s (wide text), %d, %u and %%.
// Returns the number of characters written.
int wsprintfW(wchar_t* buffer, const wchar_t* format, ...);

// Converts between the platform's path form ("\" separators, "\" is the root)
// and POSIX paths. Both return false when the result does not fit.
bool PosixPathFromPlatform(const wchar_t* platformPath, char* posixPath, std::size_t size);
bool PlatformPathFromPosix(const char* posixPath, wchar_t* platformPath, std::size_t size);
