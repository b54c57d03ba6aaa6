// The line rules that the waypoint, zone, route and status files share:
// reading a line (or a piece of one) as a text-mode stream would, the comment
// and short-line test, and the walk along a line's fields.
#pragma once

#include <cstdio>

// Waypoint, zone and status lines are read into this many characters, so at
// most 399 of them, the line feed included, make up a line.
inline constexpr int DataLineCapacity = 400;
// Number fields: at most 14 characters take part in the value.
inline constexpr int NumberFieldCapacity = 15;

// Reads the next piece of a line into piece, which holds capacity characters
// with the terminator: up to and including the line feed, or capacity - 1
// characters, whichever comes first; the rest of a longer line is the next
// piece. A carriage return right before a line feed is dropped, as in text
// mode. False at the end of the file and at a read error (bytes that are not
// UTF-8, a directory): reading stops there for good.
bool ReadLinePiece(std::FILE* file, wchar_t* piece, int capacity);

// As ReadLinePiece, but the rest of a line too long for the buffer is passed
// over, so that the next call starts at the next line.
bool ReadDataLine(std::FILE* file, wchar_t* line, int capacity);

// A comment ("#" in the very first column) or a line of fewer than 4
// characters, its line feed included: both are skipped.
bool IsSkippedLine(const wchar_t* line);

// The walk along the fields of a line. It never moves past the terminator,
// so once the end is reached every later field is empty.
struct FieldWalk {
    const wchar_t* next;
};

// The line feed or the end of the text is under the walk.
bool AtLineEnd(const FieldWalk& walk);

// Moves one character on, whatever it is (a separator, a letter, the line
// feed).
void SkipOne(FieldWalk& walk);

// Takes the field under the walk up to the next space, tab, line feed or the
// end of the text, and leaves the walk on that separator. At most
// capacity - 1 characters are kept in field (always terminated); the rest of
// the field is passed over. Returns the number kept: 0 for an empty field.
int CollectField(FieldWalk& walk, wchar_t* field, int capacity);

// Collects a number field and converts it as wcstod does (text after the
// number is ignored), rounded to single precision. False for an empty
// field, whose value is 0.
bool CollectDecimal(FieldWalk& walk, float& value);
