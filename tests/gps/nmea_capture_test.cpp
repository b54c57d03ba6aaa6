// The parser on the captures of real receivers, cut into cycle texts.
#include "app/system_state.h"
#include "gps/gga_fix.h"
#include "support/nmea_captures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// The first line of a text, one byte per character.
std::string FirstLine(const std::wstring& text) {
    std::string line;
    for (const wchar_t c : text.substr(0, text.find_first_of(L"\r\n"))) {
        line += static_cast<char>(c);
    }
    return line;
}

std::vector<std::string> SplitOnCommas(const std::string& text) {
    // Starting with one empty field makes the count one more than the commas: an empty text gives
    // 1 field, and "a,,b" gives 3 with an empty one in the middle.
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Tests only the first count characters, whatever follows them: 4807.038 passes for a count of 4.
// Text shorter than count fails.
bool AllDigits(const std::string& text, std::size_t count) {
    if (text.size() < count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // isdigit is undefined for negative values other than EOF, so a char above 127 has to
        // become unsigned first.
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
            return false;
        }
    }
    return true;
}

struct ExpectedFix {
    std::optional<int> timeOfDay; // when the time has six digits
    int latitudeDegrees;
    float latitudeMinutes;
    wchar_t latitudeHemisphere;
    int longitudeDegrees;
    float longitudeMinutes;
    wchar_t longitudeHemisphere;
    int quality;
    float altitudeMetres;
};

// What a well-formed GGA sentence says, read field by field: 14 commas
// before the '*', latitude ddmm..., longitude dddmm..., one-letter
// hemispheres, a quality digit and a two-digit satellite count. Nothing for
// any other sentence.
std::optional<ExpectedFix> ReadWellFormedGga(const std::string& sentence) {
    const std::size_t star = sentence.find('*');
    if (star == std::string::npos) {
        return std::nullopt;
    }
    const std::vector<std::string> f = SplitOnCommas(sentence.substr(0, star));
    // The field count is tested first because || stops there, before an index could run past the
    // vector. The limits 13 and 14 are two or three degree digits plus 11 characters of minutes,
    // and 8 is for the altitude. The parser reads longer fields only in part, so strtof on the
    // whole field could give another value.
    if (f.size() != 15 || f[0] != "$GPGGA" || !AllDigits(f[2], 4) || f[2].size() > 13 ||
        f[3].size() != 1 || !AllDigits(f[4], 5) || f[4].size() > 14 || f[5].size() != 1 ||
        f[6].size() != 1 || !AllDigits(f[6], 1) || f[7].size() != 2 || !AllDigits(f[7], 2) ||
        f[9].size() > 8) {
        return std::nullopt;
    }
    ExpectedFix fix{};
    // Seconds since midnight, without any fraction: 123519.00 gives 12 * 3600 + 35 * 60 + 19 =
    // 45319. With fewer than six leading digits the optional stays empty and the time is not
    // compared.
    if (AllDigits(f[1], 6)) {
        fix.timeOfDay = std::stoi(f[1].substr(0, 2)) * 3600 + std::stoi(f[1].substr(2, 2)) * 60 +
                        std::stoi(f[1].substr(4, 2));
    }
    fix.latitudeDegrees = std::stoi(f[2].substr(0, 2));
    fix.latitudeMinutes = std::strtof(f[2].substr(2).c_str(), nullptr);
    fix.latitudeHemisphere =
        static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(f[3][0])));
    fix.longitudeDegrees = std::stoi(f[4].substr(0, 3));
    fix.longitudeMinutes = std::strtof(f[4].substr(3).c_str(), nullptr);
    fix.longitudeHemisphere =
        static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(f[5][0])));
    fix.quality = f[6][0] - '0';
    // strtof gives 0 for an empty altitude field.
    fix.altitudeMetres = std::strtof(f[9].c_str(), nullptr);
    return fix;
}

// Compares the last three characters before the first comma, so the talker does not matter: $GNGGA
// counts as well as $GPGGA. Without a comma the whole line is taken.
bool StartsWithGgaIdentifier(const std::string& line) {
    const std::string identifier = line.substr(0, line.find(','));
    return identifier.size() >= 3 && identifier.compare(identifier.size() - 3, 3, "GGA") == 0;
}

class NmeaCaptures : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        captures = ListNmeaCaptures();
        // A skip in SetUp keeps the test body from running, so the tests can rely on at least one
        // capture. TearDown still runs.
        if (captures.empty()) {
            GTEST_SKIP() << "no receiver captures in " TARNWHEEL_SHARED_DIR "/nmea-captures";
        }
    }
    void TearDown() override { ResetSystemState(); }

    std::vector<std::string> captures;
};

// Joins the cycle texts of each capture again and compares them with the file minus its header, so
// a sentence lost, doubled or moved by the cut shows up.
TEST_F(NmeaCaptures, CutKeepsEverySentenceAndStartsTextsAtGga) {
    for (const std::string& capture : captures) {
        SCOPED_TRACE(capture);
        std::ifstream file(capture, std::ios::binary);
        std::string withoutHeader;
        std::string line;
        while (std::getline(file, line)) {
            // getline removes the line feed but keeps a carriage return, so CR LF line ends
            // survive the comparison. Empty lines and those starting with # are left out.
            if (!line.empty() && line[0] != '#') {
                withoutHeader += line + '\n';
            }
        }

        std::string joined;
        for (const std::wstring& text : CutIntoCycleTexts(capture)) {
            EXPECT_LE(text.size(), MaxCycleTextLength);
            std::string bytes;
            for (const wchar_t c : text) {
                bytes += static_cast<char>(c);
            }
            // A GGA sentence stands only at the start of a text.
            for (std::size_t at = bytes.find('\n'); at + 1 < bytes.size();
                 at = bytes.find('\n', at + 1)) {
                EXPECT_FALSE(StartsWithGgaIdentifier(bytes.substr(at + 1))) << bytes;
            }
            joined += bytes;
        }
        if (!joined.empty() && joined.back() != '\n') {
            joined += '\n'; // the capture's last line without a line end
        }
        EXPECT_EQ(joined, withoutHeader);
    }
}

TEST_F(NmeaCaptures, GgaTextsGiveTheirFieldsAndOtherTextsAreRejected) {
    // Counts the sentences really compared, so that a run which passed over all of them cannot
    // succeed.
    int checked = 0;
    for (const std::string& capture : captures) {
        SCOPED_TRACE(capture);
        for (const std::wstring& text : CutIntoCycleTexts(capture)) {
            const std::string sentence = FirstLine(text);
            SCOPED_TRACE(sentence);
            // The parser gets the whole cycle text with the sentences that follow, while the
            // expected values come from the first line alone.
            const bool accepted = ParseGga(text.c_str());
            if (sentence.rfind("$GPGGA,", 0) != 0) {
                EXPECT_FALSE(accepted);
                continue;
            }
            const std::optional<ExpectedFix> fix = ReadWellFormedGga(sentence);
            if (!fix) {
                continue; // garbled or truncated: only must not crash
            }
            ++checked;
            // Ends the test on a rejection, because GgaFix would then still hold the fields of an
            // earlier sentence.
            ASSERT_TRUE(accepted);
            if (fix->timeOfDay) {
                EXPECT_EQ(GgaFix.timeOfDay, *fix->timeOfDay);
            }
            EXPECT_EQ(GgaFix.latitudeDegrees, fix->latitudeDegrees);
            EXPECT_EQ(GgaFix.latitudeMinutes, fix->latitudeMinutes);
            EXPECT_EQ(GgaFix.latitudeHemisphere, fix->latitudeHemisphere);
            EXPECT_EQ(GgaFix.longitudeDegrees, fix->longitudeDegrees);
            EXPECT_EQ(GgaFix.longitudeMinutes, fix->longitudeMinutes);
            EXPECT_EQ(GgaFix.longitudeHemisphere, fix->longitudeHemisphere);
            EXPECT_EQ(GgaFix.quality, fix->quality);
            EXPECT_EQ(GgaFix.altitudeMetres, fix->altitudeMetres);
        }
    }
    EXPECT_GT(checked, 0); // the captures hold well-formed $GPGGA sentences
}

} // namespace
