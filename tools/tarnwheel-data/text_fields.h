// Small text helpers the file readers share.
#pragma once

#include <string>

// The text without white space at either end.
std::string Trimmed(const std::string& text);
// The text in lower or upper case (ASCII letters only).
std::string Lower(std::string text);
std::string Upper(std::string text);
