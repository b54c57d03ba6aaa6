#include "navdb/data_line.h"

#include <cwchar>

namespace {

// Reads one piece as ReadLinePiece does; returns the number of characters
// stored (a NUL read from the file counts as one), or -1 at the end of the
// file or a read error.
int ReadPiece(std::FILE* file, wchar_t* piece, int capacity) {
    if (std::ferror(file)) {
        return -1;
    }
    int length = 0;
    while (length < capacity - 1) {
        std::wint_t c = std::fgetwc(file);
        if (c == WEOF) {
            if (std::ferror(file) || length == 0) {
                piece[0] = L'\0';
                return -1;
            }
            break;
        }
        if (c == L'\r') {
            const std::wint_t after = std::fgetwc(file);
            if (after == L'\n') {
                c = L'\n';
            } else if (after != WEOF) {
                std::ungetwc(after, file);
            }
        }
        piece[length] = static_cast<wchar_t>(c);
        ++length;
        if (c == L'\n') {
            break;
        }
    }
    piece[length] = L'\0';
    return length;
}

bool IsSeparator(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\0';
}

} // namespace

bool ReadLinePiece(std::FILE* file, wchar_t* piece, int capacity) {
    return ReadPiece(file, piece, capacity) >= 0;
}

bool ReadDataLine(std::FILE* file, wchar_t* line, int capacity) {
    const int length = ReadPiece(file, line, capacity);
    if (length < 0) {
        return false;
    }
    if (length == capacity - 1 && line[length - 1] != L'\n') {
        // The line goes on beyond the buffer: pass over the rest of it.
        std::wint_t c = std::fgetwc(file);
        while (c != WEOF && c != L'\n') {
            c = std::fgetwc(file);
        }
    }
    return true;
}

bool IsSkippedLine(const wchar_t* line) {
    return line[0] == L'#' || std::wcslen(line) < 4;
}

bool AtLineEnd(const FieldWalk& walk) {
    return *walk.next == L'\n' || *walk.next == L'\0';
}

void SkipOne(FieldWalk& walk) {
    if (*walk.next != L'\0') {
        ++walk.next;
    }
}

int CollectField(FieldWalk& walk, wchar_t* field, int capacity) {
    int kept = 0;
    while (!IsSeparator(*walk.next)) {
        if (kept < capacity - 1) {
            field[kept] = *walk.next;
            ++kept;
        }
        ++walk.next;
    }
    field[kept] = L'\0';
    return kept;
}

bool CollectDecimal(FieldWalk& walk, float& value) {
    wchar_t field[NumberFieldCapacity];
    const int kept = CollectField(walk, field, NumberFieldCapacity);
    value = static_cast<float>(std::wcstod(field, nullptr));
    return kept > 0;
}
