// The flight data readout: values and their conversions.
#include "app/view_scale.h"
#include "gps/aircraft_state.h"
#include "gps/flight_data.h"
#include "gps/gga_fix.h"
#include "support/recording_scene.h"

#include <limits>

namespace {

// Sets the global aircraft state, fix and view scale, draws the readout through the recording
// scene and compares the recorded texts. Each test fills the globals first and then calls Readout,
// which clears earlier recordings, draws once and returns the texts in drawing order.
class FlightData : public RecordingScene {
  protected:
    // The four texts, in the order drawn, with their positions checked.
    std::vector<std::wstring> Readout() {
        recording.Clear();
        DrawFlightData();
        std::vector<std::wstring> texts;
        const int places[4][2] = {{192, 240}, {0, 28}, {192, 228}, {0, 228}};
        EXPECT_EQ(recording.texts.size(), 4u);
        // A wrong count only records a failure, so the bound of 4 keeps the index inside places
        // when more texts were drawn.
        for (std::size_t i = 0; i < recording.texts.size() && i < 4; ++i) {
            EXPECT_EQ(recording.texts[i].x, places[i][0]);
            EXPECT_EQ(recording.texts[i].y, places[i][1]);
            texts.push_back(recording.texts[i].text);
        }
        return texts;
    }
};

TEST_F(FlightData, ReadoutShowsTrackScaleSpeedAndAltitude) {
    struct Case {
        float track;
        float scale;
        float speed;
        float altitudeMetres;
        std::vector<std::wstring> texts;
    };
    // Track is rounded but speed is cut: 0.15 radians is 8.59 degrees and shows 9, while 52.734375
    // shows 52.
    const Case cases[] = {
        {0.15f, 8.0f, 52.734375f, 545.4f, {L"TT 9", L"8", L"GS 52", L"ALT 1787"}},
        {6.28318f, 0.5f, 0.0f, -12.5f, {L"TT 360", L"0", L"GS 0", L"ALT -40"}},
        {1.570795f, 16.0f, 120.9f, 0.0f, {L"TT 90", L"16", L"GS 120", L"ALT 0"}},
    };
    for (const Case& c : cases) {
        AircraftState.track = c.track;
        ViewScale = c.scale;
        AircraftState.groundSpeed = c.speed;
        GgaFix.altitudeMetres = c.altitudeMetres;
        EXPECT_EQ(Readout(), c.texts);
    }
}

// Numbers beyond the int range end at its limits and NaN shows 0. Label and number share 11
// characters, so 2147483647 loses two digits after TT.
TEST_F(FlightData, AbsurdValuesAreCutToTheReadoutWidth) {
    AircraftState.track = 1e30f;
    AircraftState.groundSpeed = -1e30f;
    GgaFix.altitudeMetres = std::numeric_limits<float>::quiet_NaN();
    ViewScale = 1e38f;
    const auto texts = Readout();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], L"TT 21474836");
    EXPECT_EQ(texts[1], L"2147483647");
    EXPECT_EQ(texts[2], L"GS -2147483");
    EXPECT_EQ(texts[3], L"ALT 0");
}

} // namespace
