// The GGA parser: fields of good sentences, the two rejections, and received
// text that is anything but a good sentence.
#include "app/system_state.h"
#include "display/draw_surface.h"
#include "display/text_output.h"
#include "gps/aircraft_state.h"
#include "gps/gga_fix.h"
#include "gps/motion.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

constexpr std::wstring_view GoodSentence =
    L"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

// The text in a heap block of exactly its size, terminator included, so that
// the sanitizer build catches any read beyond it.
std::vector<wchar_t> Terminated(std::wstring_view text) {
    std::vector<wchar_t> block(text.begin(), text.end());
    block.push_back(L'\0');
    return block;
}

bool Parse(std::wstring_view text) {
    return ParseGga(Terminated(text).data());
}

class GgaParser : public testing::Test {
  protected:
    void SetUp() override { ResetSystemState(); }
    void TearDown() override { ResetSystemState(); }
};

struct SentenceCase {
    const char* name;
    std::wstring text;
    GgaFixRecord fix;
};

class GgaSentence : public GgaParser, public testing::WithParamInterface<SentenceCase> {};

TEST_P(GgaSentence, GivesItsFields) {
    const SentenceCase& c = GetParam();
    ASSERT_TRUE(Parse(c.text));
    EXPECT_EQ(GgaFix.timeOfDay, c.fix.timeOfDay);
    EXPECT_EQ(GgaFix.latitudeDegrees, c.fix.latitudeDegrees);
    EXPECT_EQ(GgaFix.latitudeMinutes, c.fix.latitudeMinutes);
    EXPECT_EQ(GgaFix.latitudeHemisphere, c.fix.latitudeHemisphere);
    EXPECT_EQ(GgaFix.longitudeDegrees, c.fix.longitudeDegrees);
    EXPECT_EQ(GgaFix.longitudeMinutes, c.fix.longitudeMinutes);
    EXPECT_EQ(GgaFix.longitudeHemisphere, c.fix.longitudeHemisphere);
    EXPECT_EQ(GgaFix.quality, c.fix.quality);
    EXPECT_EQ(GgaFix.altitudeMetres, c.fix.altitudeMetres);
    EXPECT_EQ(AircraftState.fixState, FixStateInitial); // the parser only sets it on a rejection
}

const GgaFixRecord Good{45319, 48, 7.038f, L'N', 11, 31.0f, L'E', 1, 545.4f};
const GgaFixRecord NoFix{45319, 0, 0.0f, L',', 0, 0.0f, L',', 0, 0.0f};

INSTANTIATE_TEST_SUITE_P(
    Sentences, GgaSentence,
    testing::Values(
        SentenceCase{"Good", std::wstring(GoodSentence) + L"\r\n", Good},
        SentenceCase{"FractionalSeconds",
                     L"$GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
                     Good},
        SentenceCase{"LowerCaseHemispheres",
                     L"$GPGGA,123519,4807.038,s,01131.000,w,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
                     {45319, 48, 7.038f, L'S', 11, 31.0f, L'W', 1, 545.4f}},
        // The satellite step eats "8," and the pass-over the 0 of 0.9.
        SentenceCase{"OneDigitSatellites",
                     L"$GPGGA,123519,4807.038,N,01131.000,E,1,8,0.9,545.4,M,46.9,M,,*47\r\n", Good},
        // Commas and zeros fill the fixed steps; the quality digit is the M
        // and the altitude runs from the '*' into the next sentence.
        SentenceCase{"NoFixWithTextAfter",
                     L"$GPGGA,123519,,,,,0,00,,,M,,M,,*66\r\n$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n",
                     NoFix},
        SentenceCase{"NoFixAtEndOfText", L"$GPGGA,123519,,,,,0,00,,,M,,M,,*66", NoFix},
        // Without a '*' the comma count runs to the end, which is here.
        SentenceCase{"NoChecksum",
                     L"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", Good},
        // Only the first 11 characters of minutes and 8 of altitude take
        // part: the exponents lie beyond them.
        SentenceCase{"FieldsBeyondTheirLimits",
                     L"$GPGGA,1235190000,487.03800000e1,N,01131.000,E,1,08,0.9,545.400e1,M,,M,,*47",
                     Good},
        // One digit past the limits of a plain field plays no part either
        // (7.0381 and 545.4001 are other floats than 7.038 and 545.4).
        SentenceCase{"OneDigitPastTheLimits",
                     L"$GPGGA,123519,480000007.0381,N,01131.000,E,1,08,0.9,0545.4001,M,,M,,*47",
                     Good},
        // The fraction is dropped even from a short time (12, 3 and no
        // seconds pair), rather than read as the seconds.
        SentenceCase{"ShortTimeWithFraction",
                     L"$GPGGA,123.519,4807.038,N,01131.000,E,2,08,0.9,-12.5,M,,M,,*47",
                     {43380, 48, 7.038f, L'N', 11, 31.0f, L'E', 2, -12.5f}},
        // The end of the text right after the 14 commas: every later field is
        // empty.
        SentenceCase{
            "OnlyCommas", L"$GPGGA,,,,,,,,,,,,,,", {0, 0, 0.0f, L',', 0, 0.0f, L',', 0, 0.0f}}),
    CaseName<SentenceCase>);

struct DecimalCase {
    std::wstring minutes;
    float value;
};

class GgaDecimal : public GgaParser, public testing::WithParamInterface<DecimalCase> {};

TEST_P(GgaDecimal, MinutesConvertToTheNearestFloat) {
    ASSERT_TRUE(Parse(L"$GPGGA,123519,48" + GetParam().minutes +
                      L",N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"));
    EXPECT_EQ(GgaFix.latitudeMinutes, GetParam().value);
}

const float Infinity = std::numeric_limits<float>::infinity();

// Plain decimal forms only: sign, digits, point, fraction, exponent. Digits
// beyond what single precision holds are still rounded once, to the nearest.
INSTANTIATE_TEST_SUITE_P(
    Forms, GgaDecimal,
    testing::Values(DecimalCase{L"-12.5", -12.5f}, DecimalCase{L"+7", 7.0f},
                    DecimalCase{L" 3.5", 3.5f}, DecimalCase{L".5", 0.5f}, DecimalCase{L"5.", 5.0f},
                    DecimalCase{L"1.5e2", 150.0f}, DecimalCase{L"1.5E-2", 0.015f},
                    DecimalCase{L"0.000001", 1e-6f}, DecimalCase{L"2e", 2.0f},
                    DecimalCase{L"2e+M", 2.0f}, DecimalCase{L"07.03812433", 7.03812433f},
                    DecimalCase{L"98765433", 98765433.0f}, DecimalCase{L"1e-12", 1e-12f},
                    // More digits than single precision holds, with a point:
                    // rounding them first and then scaling would give
                    // 1677721.625.
                    DecimalCase{L"1677721.7", 1677721.7f}, DecimalCase{L"0.000000001", 1e-9f},
                    DecimalCase{L"1e39", Infinity}, DecimalCase{L"-1e39", -Infinity},
                    DecimalCase{L"0x1p3", 0.0f}, DecimalCase{L"inf", 0.0f}, DecimalCase{L"-", 0.0f},
                    DecimalCase{L"", 0.0f}));

TEST_F(GgaParser, NeverReadsPastTheTerminator) {
    // What lies behind the terminator would give an altitude of 545.4.
    std::wstring block = L"$GPGGA,123519,,,,,0,00,,,M,,M,,*66";
    block += L'\0';
    block += L"545.4,M,46.9,M,,*47";
    ASSERT_TRUE(ParseGga(block.c_str()));
    EXPECT_EQ(GgaFix.altitudeMetres, 0.0f);
}

struct RejectionCase {
    const char* name;
    std::wstring text;
    const wchar_t* message;
};

class GgaRejection : public GgaParser, public testing::WithParamInterface<RejectionCase> {};

TEST_P(GgaRejection, DrawsMessageLosesFixAndKeepsFields) {
    ASSERT_TRUE(Parse(GoodSentence));
    const GgaFixRecord before = GgaFix;
    AircraftState.fixState = FixStateValid;

    EXPECT_FALSE(Parse(GetParam().text));
    EXPECT_EQ(std::wstring(TextLine), GetParam().message);
    EXPECT_EQ(TextCursor.x, 50);
    EXPECT_EQ(TextCursor.y, 50 + TextLinePitch); // drawn at y 50
    EXPECT_EQ(AircraftState.fixState, FixStateLost);
    EXPECT_EQ(GgaFix.timeOfDay, before.timeOfDay);
    EXPECT_EQ(GgaFix.latitudeDegrees, before.latitudeDegrees);
    EXPECT_EQ(GgaFix.latitudeMinutes, before.latitudeMinutes);
    EXPECT_EQ(GgaFix.latitudeHemisphere, before.latitudeHemisphere);
    EXPECT_EQ(GgaFix.longitudeDegrees, before.longitudeDegrees);
    EXPECT_EQ(GgaFix.longitudeMinutes, before.longitudeMinutes);
    EXPECT_EQ(GgaFix.longitudeHemisphere, before.longitudeHemisphere);
    EXPECT_EQ(GgaFix.quality, before.quality);
    EXPECT_EQ(GgaFix.altitudeMetres, before.altitudeMetres);
}

INSTANTIATE_TEST_SUITE_P(
    Rejections, GgaRejection,
    testing::Values(
        RejectionCase{"RmcFirst",
                      L"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n" +
                          std::wstring(GoodSentence),
                      L"Wrong number"},
        RejectionCase{"OtherTalker",
                      L"$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
                      L"No GGA"},
        RejectionCase{"LowerCaseIdentifier",
                      L"$gpgga,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
                      L"No GGA"},
        RejectionCase{"LongerIdentifier",
                      L"$GPGGAX,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
                      L"No GGA"},
        RejectionCase{"ShorterIdentifier",
                      L"$GPGG,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
                      L"No GGA"},
        RejectionCase{"ExtraField",
                      L"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,,*47",
                      L"Wrong number"},
        // Without a '*' the count runs on into the next sentence.
        RejectionCase{
            "NoChecksumThenMoreText",
            L"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n$GPGSA,A,3,"
            L"04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
            L"Wrong number"},
        // A '*' inside the fields ends the count there, wherever the walk
        // meets it: in a collected field, the time or a fixed piece.
        RejectionCase{"StarInTheMinutes",
                      L"$GPGGA,123519,4807.0*38,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
                      L"Wrong number"},
        RejectionCase{"StarInTheTime",
                      L"$GPGGA,12*519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
                      L"Wrong number"},
        RejectionCase{"StarAsTheQuality",
                      L"$GPGGA,123519,4807.038,N,01131.000,E,*,08,0.9,545.4,M,46.9,M,,*47",
                      L"Wrong number"},
        RejectionCase{"StarInTheIdentifier",
                      L"$GP*GA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
                      L"Wrong number"},
        RejectionCase{"Empty", L"", L"Wrong number"}),
    CaseName<RejectionCase>);

// Received text can be any bytes. Each text runs through the cycle's steps
// (parse, then decode or extrapolate, then motion); the sanitizer build
// catches any read or write out of bounds and any undefined arithmetic.
struct HostileCase {
    const char* name;
    std::wstring text;
    bool accepted;
};

std::wstring HighBytes() {
    std::wstring text;
    for (wchar_t c = 0x80; c <= 0xFF; ++c) {
        text += c;
    }
    return text;
}

// Fourteen fields of up to three bytes above 127 each.
std::wstring HighBytesInFields() {
    const std::wstring high = HighBytes();
    std::wstring text = L"$GPGGA";
    for (std::size_t field = 0; field < 14; ++field) {
        text += L',';
        text += high.substr(field * 9, field % 4);
    }
    return text + L"*00";
}

std::wstring LongFields() {
    std::wstring text = L"$GPGGA";
    for (int field = 0; field < 14; ++field) {
        text += L',';
        text += std::wstring(100, field % 2 == 0 ? L'9' : L'.');
    }
    return text + L"*00";
}

class GgaHostileText : public GgaParser, public testing::WithParamInterface<HostileCase> {};

TEST_P(GgaHostileText, PassesThroughTheCycleSteps) {
    ShiftFixHistory();
    EXPECT_EQ(Parse(GetParam().text), GetParam().accepted);
    if (GetParam().accepted && GgaFix.quality > 0) {
        DecodeFix();
    } else {
        ExtrapolateFix();
    }
    UpdateMotion();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GgaHostileText,
    testing::Values(
        HostileCase{"NulOnly", L"", false}, HostileCase{"HighBytes", HighBytes(), false},
        HostileCase{"HighBytesInFields", HighBytesInFields(), true},
        HostileCase{"NoComma", std::wstring(1023, L'A'), false},
        HostileCase{"CommaStorm", std::wstring(1023, L','), false},
        HostileCase{"FourteenCommasAndNothingElse", L"$GPGGA," + std::wstring(13, L','), true},
        HostileCase{"LongFields", LongFields(), true},
        HostileCase{"Overflowing",
                    L"$GPGGA,999999,999e99999,N,9999e9999,E,9,99,9e999,9e99999,M,,M,,*", true},
        HostileCase{"NotANumber", L"$GPGGA,-9-9-9,48nan,N,011-nan,W,1,08,,-inf,M,,M,,*", true}),
    CaseName<HostileCase>);

TEST_F(GgaParser, EveryTruncationOfTheGoodSentence) {
    const std::wstring full = std::wstring(GoodSentence) + L"\r\n";
    // The 14th comma stands just before the '*': from there on every
    // truncation is a whole sentence.
    const std::size_t complete = full.find(L'*');
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        ResetGgaFix();
        const bool accepted = Parse(full.substr(0, length));
        EXPECT_EQ(accepted, length >= complete);
        if (accepted) {
            EXPECT_EQ(GgaFix.timeOfDay, 45319);
            EXPECT_FLOAT_EQ(GgaFix.latitudeMinutes, 7.038f);
            EXPECT_EQ(GgaFix.quality, 1);
            EXPECT_FLOAT_EQ(GgaFix.altitudeMetres, 545.4f);
        }
    }
}

} // namespace
