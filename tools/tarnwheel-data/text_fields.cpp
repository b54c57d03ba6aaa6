/*
 * Small text helpers without shared state, for taking input apart into lines, fields and numbers.
 */
#include "text_fields.h"

#include <cstdlib>

#include <cmath>

#include <cctype>

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The cast matters: isspace is undefined for negative values, which bytes above 127 have where
    // char is signed.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// "a\n\nb\n" gives "a", "" and "b": blank lines count, a final line feed adds none. Carriage
// returns stay on the lines.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string WithoutByteOrderMark(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
}

std::string CutAtCharacter(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    std::size_t at = bytes;
    // Steps back over UTF-8 continuation bytes, so that a character is dropped whole rather than
    // split; cutting a two-byte character at 1 leaves nothing.
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        --at;
    }
    return text.substr(0, at);
}

bool IsDataLine(const std::string& line) {
    return !line.empty() && line[0] != '#' && line.find_first_not_of(" \t\r") != std::string::npos;
}

bool ParseWholeNumber(const std::string& text, double* value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // The whole text must be used up: "12.5" passes, "12 " and "12x" fail, and "inf" fails as not
    // finite. *value may have been overwritten even then.
    return end != text.c_str() && end == text.c_str() + text.size() && std::isfinite(*value);
}
