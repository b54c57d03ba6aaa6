/*
 * Turns NMEA log files into the texts that navigation cycles read. ListNmeaCaptures yields paths,
 * and CutIntoCycleTexts loads one whole file and groups its lines, with StartsCycle marking where
 * a new group begins.
 */
#include "support/nmea_captures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace {

// Looks only at the last three characters before the first comma, so "$GPGGA" and "$GNGGA" both
// match.
bool StartsCycle(std::string_view line) {
    const std::string_view identifier = line.substr(0, line.find(','));
    return identifier.size() >= 3 && identifier.substr(identifier.size() - 3) == "GGA";
}

} // namespace

std::vector<std::string> ListNmeaCaptures() {
    std::vector<std::string> captures;
    const std::filesystem::path directory = TARNWHEEL_SHARED_DIR "/nmea-captures";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (entry.is_regular_file(error) && entry.path().extension() == ".log") {
            captures.push_back(entry.path().string());
        }
    }
    // Directory iteration has no specified order; sorting keeps runs comparable.
    std::sort(captures.begin(), captures.end());
    return captures;
}

std::vector<std::wstring> CutIntoCycleTexts(const std::string& capturePath) {
    std::ifstream file(capturePath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());

    std::vector<std::wstring> texts;
    std::wstring text;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // Keeps the newline in the line; a last line without one runs to the end of the file. No
        // line is therefore empty, which front() relies on.
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::string_view line(bytes.data() + start, end - start);
        start = end;
        if (line.front() == '#') {
            continue;
        }
        line = line.substr(0, MaxCycleTextLength);
        if (!text.empty() &&
            (StartsCycle(line) || text.size() + line.size() > MaxCycleTextLength)) {
            texts.push_back(text);
            text.clear();
        }
        for (const char c : line) {
            // Through unsigned char, byte 0xE9 becomes 233 and not a negative value.
            text += static_cast<wchar_t>(static_cast<unsigned char>(c));
        }
    }
    if (!text.empty()) {
        texts.push_back(text);
    }
    return texts;
}
