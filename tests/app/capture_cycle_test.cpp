// Real receivers through the whole cycle: every capture cut into the texts
// successive cycles would read, on the ground and in the air.
#include "app/cycle_fixture.h"
#include "flightlog/airborne.h"
#include "gps/aircraft_state.h"
#include "support/nmea_captures.h"

#include <string>

namespace {

// The label a text beginning with a readable $GPGGA sentence must give, or
// empty: "LA dd m" from the latitude field ddmm.mmm.
std::wstring ExpectedLatitudeLabel(const std::wstring& text) {
    if (text.rfind(L"$GPGGA,", 0) != 0) {
        return L"";
    }
    const std::wstring sentence = text.substr(0, text.find_first_of(L"*\r\n"));
    std::size_t commas = 0;
    for (wchar_t c : sentence) {
        commas += c == L',' ? 1 : 0;
    }
    const std::size_t latitude = sentence.find(L',', 7) + 1;
    const std::size_t end = sentence.find(L',', latitude);
    if (commas != 14 || end - latitude < 4 || sentence[end + 2] != L',' ||
        sentence.find_first_not_of(L"0123456789.", latitude) < end) {
        return L"";
    }
    const int degrees = std::stoi(sentence.substr(latitude, 2));
    const int minutes = std::stoi(sentence.substr(latitude + 2, end - latitude - 2));
    return L"LA " + std::to_wstring(degrees) + L" " + std::to_wstring(minutes);
}

std::string Bytes(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c);
    }
    return bytes + "\n"; // the cycle drops the last byte it reads
}

using CaptureCycles = CycleFixture;

TEST_F(CaptureCycles, EveryCaptureRunsThroughTheCycle) {
    const std::vector<std::string> captures = ListNmeaCaptures();
    if (captures.empty()) {
        GTEST_SKIP() << "no receiver captures in " TARNWHEEL_SHARED_DIR "/nmea-captures";
    }
    int checked = 0;
    for (const std::string& capture : captures) {
        SCOPED_TRACE(capture);
        for (bool airborne : {false, true}) {
            Airborne = airborne;
            for (const std::wstring& text : CutIntoCycleTexts(capture)) {
                RunCycle(Bytes(text));
                const std::wstring label = ExpectedLatitudeLabel(text);
                if (!label.empty()) {
                    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), label);
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 100);
}

} // namespace
