// Small text helpers the file readers share.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The text without white space at either end.
std::string Trimmed(const std::string& text);
// The text cut to at most bytes, at the start of a UTF-8 character.
std::string CutAtCharacter(const std::string& text, std::size_t bytes);
// The whole text as a finite decimal number (leading blanks allowed, as by
// strtod); false when it is empty, holds anything after the number, or is no
// number, an infinity or NaN.
bool ParseWholeNumber(const std::string& text, double* value);
// Whether a line of a data file holds data: neither blank nor a comment.
bool IsDataLine(const std::string& line);
// The text in lower or upper case (ASCII letters only).
std::string Lower(std::string text);
std::string Upper(std::string text);

// The lines of a text, without their line feeds; a last line without one
// counts too, an empty text has none.
std::vector<std::string> LinesOf(const std::string& text);
// The text without a UTF-8 byte-order mark at its very start.
std::string WithoutByteOrderMark(const std::string& text);
