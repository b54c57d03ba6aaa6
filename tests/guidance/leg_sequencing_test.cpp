// Leg sequencing: the advance past the perpendicular through the next point,
// and the readout of the next point with its distance.
#include "guidance/guidance_fixture.h"
#include "guidance/leg_sequencing.h"

namespace {

class LegSequencing : public GuidanceFixture {
  protected:
    void SetUp() override {
        GuidanceFixture::SetUp();
        // A leg due north of 0.125 degree, then one due east.
        a = AddWaypoint(L"ALPHA", 0.0f, 0.0f);
        b = AddWaypoint(L"BRAVO", 0.125f, 0.0f);
        c = AddWaypoint(L"CHARLIE", 0.125f, 0.125f);
        SetRoute({a, b, c}, 1);
    }
    int a = 0, b = 0, c = 0;
};

TEST_F(LegSequencing, AdvancesOnlyStrictlyBeyondTheAbeamLine) {
    struct Case {
        float latitude, longitude;
        int nextPoint;
    };
    for (const Case& place : {Case{0.125f, 0.0625f, 1}, // exactly abeam
                              Case{0.126f, 0.0625f, 2}, // just beyond
                              Case{0.124f, 0.0f, 1},    // just short, on the leg
                              Case{-0.5f, 0.0f, 1},     // behind the from-point
                              Case{0.1f, -0.3f, 1}}) {  // far beside the leg
        ActiveRoute.nextPoint = 1;
        PlaceAircraft(place.latitude, place.longitude);
        SequenceLeg();
        EXPECT_EQ(ActiveRoute.nextPoint, place.nextPoint)
            << place.latitude << " " << place.longitude;
    }
}

TEST_F(LegSequencing, OneAdvancePerCallAndNeverPastTheLastPoint) {
    PlaceAircraft(1.0f, 1.0f); // beyond every point
    SequenceLeg();
    EXPECT_EQ(ActiveRoute.nextPoint, 2);
    SequenceLeg();
    SequenceLeg();
    EXPECT_EQ(ActiveRoute.nextPoint, 2); // the last leg stays
}

TEST_F(LegSequencing, SameWaypointTwiceInARowIsNeverLeft) {
    SetRoute({a, b, b, c}, 2);
    PlaceAircraft(5.0f, 5.0f);
    for (int i = 0; i < 3; ++i) {
        SequenceLeg();
    }
    EXPECT_EQ(ActiveRoute.nextPoint, 2);
}

TEST_F(LegSequencing, ReadoutShowsTheNextPointAndTheDistanceOfThisCall) {
    struct Case {
        const wchar_t* name;
        float miles;
        const wchar_t* readout;
    };
    for (const Case& r :
         {Case{L"PASS", 3.46f, L"PASS D  3.5"}, Case{L"ABCDEFGHIJ", 3.46f, L"ABCDEFGHIJ D  3.5"},
          Case{L"ABCDEFGHIJKLMNO", 3.46f, L"ABCDEFGHIJKD  3.5"},
          Case{L"FAR", 123.44f, L"FAR D123.4"}, Case{L"FARTHER", 1234.5f, L"FARTHER D1234.5"}}) {
        recording.Clear();
        std::wcsncpy(WaypointTable.name[b], r.name, NameLength - 1);
        ActiveRoute.nextPoint = 1;
        PlaceAircraft(0.125f - r.miles / 60.0f, 0.0f);
        SequenceLeg();
        EXPECT_NEAR(ActiveRoute.distanceToNext, r.miles, 1e-3);
        ASSERT_EQ(recording.texts.size(), 1u);
        EXPECT_EQ(recording.texts[0].text, r.readout);
        EXPECT_EQ(recording.texts[0].x, 0);
        EXPECT_EQ(recording.texts[0].y, 240);
    }
}

TEST_F(LegSequencing, AdvanceShowsFromTheNextCycleOn) {
    PlaceAircraft(0.2f, 0.0f);
    SequenceLeg();
    EXPECT_EQ(ActiveRoute.nextPoint, 2);
    EXPECT_EQ(recording.texts[0].text.substr(0, 6), L"BRAVO ");
}

} // namespace
