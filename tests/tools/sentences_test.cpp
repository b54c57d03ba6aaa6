// The receiver's sentences: checksums, and what the system's own parser
// reads from them.
#include "sentences.h"

#include "app/system_state.h"
#include "gps/gga_fix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Formats receiver bursts from a known fix and checks them twice: as text, for checksum, order and
// length, and through ParseGga, which leaves its result in the global GgaFix. That shared state is
// why the fixture resets the system around each test. Tests start from the fix that Fix builds and
// change single fields. The parser takes wide characters, so bursts pass through Wide first, which
// widens byte by byte and so suits only ASCII text.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Cuts the text at each CR LF and drops the pair, so a caller measuring a sentence adds 2 back.
// The text must end in CR LF; that last pair adds no empty line. "A\r\nB\r\n" is cut at starts 0
// and 3, and the next start, 6, is the size and ends the loop.
std::vector<std::string> Lines(const std::string& burst) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < burst.size()) {
        const std::size_t end = burst.find("\r\n", start);
        lines.push_back(burst.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

ReceiverFix Fix(double latitude, double longitude, double altitudeMetres) {
    ReceiverFix fix{};
    // 19675 is the count of days since 1 January 1970. The time of day comes to 45319 s, which
    // makes utc odd; the burst test relies on the parity only through utc % 2.
    fix.utc = 19675 * 86400 + 12 * 3600 + 35 * 60 + 19; // 14 November 2023, 12:35:19
    fix.valid = true;
    fix.latitude = latitude;
    fix.longitude = longitude;
    fix.altitudeMetres = altitudeMetres;
    fix.geoidSeparation = -32.0;
    fix.satellites = 9;
    fix.hdop = 1.0;
    fix.groundSpeedKnots = 100.0;
    fix.trackDegrees = 62.0;
    return fix;
}

class ReceiverSentences : public testing::Test {
  protected:
    void SetUp() override { ResetSystemState(); }
    void TearDown() override { ResetSystemState(); }
};

TEST_F(ReceiverSentences, ChecksumIsTheXorOfTheBody) {
    // The textbook GGA sentence and its published checksum.
    EXPECT_EQ(FinishSentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
              "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    EXPECT_TRUE(
        HasValidChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"));
    EXPECT_TRUE(
        HasValidChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"));
    // One more than the right value, 47, so the digits must really be compared. The two cases
    // after it lack the checksum or its second digit.
    EXPECT_FALSE(
        HasValidChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48"));
    EXPECT_FALSE(
        HasValidChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_FALSE(HasValidChecksum("$GPGGA,1*4"));
}

TEST_F(ReceiverSentences, EverySentenceOfABurstCarriesItsChecksum) {
    // Two seconds in a row cover both kinds of burst, since the third sentence alternates: VTG on
    // even seconds, GSA on odd ones. The base time is odd, so GSA comes first.
    for (int second = 0; second < 2; ++second) {
        ReceiverFix fix = Fix(37.4613, -122.1148, 500.0);
        fix.utc += second;
        for (const bool valid : {true, false}) {
            fix.valid = valid;
            const std::vector<std::string> lines = Lines(FormatBurst(fix));
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[0].rfind("$GPGGA,", 0), 0u);
            EXPECT_EQ(lines[1].rfind("$GPRMC,", 0), 0u);
            EXPECT_EQ(lines[2].rfind(fix.utc % 2 == 0 ? "$GPVTG," : "$GPGSA,", 0), 0u);
            for (const std::string& line : lines) {
                EXPECT_TRUE(HasValidChecksum(line)) << line;
                EXPECT_LE(line.size() + 2, 82u) << line; // the standard's longest sentence
            }
        }
    }
}

TEST_F(ReceiverSentences, SystemReadsTheFixFromTheGgaSentence) {
    struct Case {
        double latitude, longitude, altitudeMetres;
        int latitudeDegrees;
        double latitudeMinutes;
        wchar_t north;
        int longitudeDegrees;
        double longitudeMinutes;
        wchar_t east;
    };
    // The sign moves into the hemisphere letter and the fraction becomes minutes: -122.1148 gives
    // 122 degrees, 0.1148 * 60 = 6.888 minutes, W. In the last case 0.999999999 * 60 is
    // 59.99999994, which must carry into the degrees when rounded, giving 38 and 0.
    const Case cases[] = {
        {37.4613, -122.1148, 152.4, 37, 27.678, L'N', 122, 6.888, L'W'},
        {-33.9461, 151.1772, 6.0, 33, 56.766, L'S', 151, 10.632, L'E'},
        {48.1173, 11.5167, 545.4, 48, 7.038, L'N', 11, 31.002, L'E'},
        {0.5, 0.25, 0.0, 0, 30.0, L'N', 0, 15.0, L'E'},
        // Minutes that round up to a whole degree never read 60.
        {37.999999999, -122.999999999, 3000.0, 38, 0.0, L'N', 123, 0.0, L'W'},
    };
    for (const Case& c : cases) {
        const std::string gga = FormatGga(Fix(c.latitude, c.longitude, c.altitudeMetres));
        SCOPED_TRACE(gga);
        // The parser gets the whole burst, not the GGA sentence alone. A failed parse ends the
        // test here, as the checks below could otherwise read values left by an earlier case.
        ASSERT_TRUE(
            ParseGga(Wide(FormatBurst(Fix(c.latitude, c.longitude, c.altitudeMetres))).c_str()));
        EXPECT_EQ(GgaFix.timeOfDay, 12 * 3600 + 35 * 60 + 19);
        EXPECT_EQ(GgaFix.latitudeDegrees, c.latitudeDegrees);
        // A thousandth of a minute of latitude is just under 2 metres.
        EXPECT_NEAR(GgaFix.latitudeMinutes, c.latitudeMinutes, 1e-3);
        EXPECT_EQ(GgaFix.latitudeHemisphere, c.north);
        EXPECT_EQ(GgaFix.longitudeDegrees, c.longitudeDegrees);
        EXPECT_NEAR(GgaFix.longitudeMinutes, c.longitudeMinutes, 1e-3);
        EXPECT_EQ(GgaFix.longitudeHemisphere, c.east);
        EXPECT_EQ(GgaFix.quality, 1);
        EXPECT_NEAR(GgaFix.altitudeMetres, c.altitudeMetres, 0.05);
    }
}

TEST_F(ReceiverSentences, NoFixSentenceReadsAsQualityZero) {
    ReceiverFix fix = Fix(37.4613, -122.1148, 500.0);
    fix.valid = false;
    // A sentence without a fix still parses: the loss shows in the quality, and the time is still
    // read.
    ASSERT_TRUE(ParseGga(Wide(FormatBurst(fix)).c_str()));
    EXPECT_EQ(GgaFix.quality, 0);
    EXPECT_EQ(GgaFix.timeOfDay, 12 * 3600 + 35 * 60 + 19);
}

TEST_F(ReceiverSentences, FiveBurstsFitOneCycleRead) {
    // The widest fields there are: the system reads 1023 characters every
    // 4 seconds, and a late cycle may find a fifth burst waiting.
    ReceiverFix fix = Fix(-89.99, -179.99, 9999.9);
    fix.satellites = 12;
    fix.hdop = 9.9;
    fix.groundSpeedKnots = 399.9;
    fix.trackDegrees = 359.9;
    fix.geoidSeparation = -99.9;
    std::size_t bytes = 0;
    for (int second = 0; second < 5; ++second) {
        // Stepping before formatting gives seconds 20 to 24, so the total holds three bursts with
        // VTG and two with GSA.
        fix.utc += 1;
        bytes += FormatBurst(fix).size();
    }
    // This leaves 204 bytes for an average burst, so a longer or an added sentence can break the
    // limit.
    EXPECT_LE(bytes, 1023u);
}

} // namespace
