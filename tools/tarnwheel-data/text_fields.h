// Small text helpers the file readers share.
#pragma once

#include <string>
#include <vector>

// The text without white space at either end.
std::string Trimmed(const std::string& text);
// The text in lower or upper case (ASCII letters only).
std::string Lower(std::string text);
std::string Upper(std::string text);

// The lines of a text, without their line feeds; a last line without one
// counts too, an empty text has none.
std::vector<std::string> LinesOf(const std::string& text);
// The text without a UTF-8 byte-order mark at its very start.
std::string WithoutByteOrderMark(const std::string& text);
