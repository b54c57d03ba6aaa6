// The route in the view: lines, the corridor, and the labels of the points
// from the next one on.
#include "display/world_window.h"
#include "flightlog/airborne.h"
#include "gps/gga_fix.h"
#include "guidance/guidance_fixture.h"
#include "guidance/route_display.h"

namespace {

class RouteDisplay : public GuidanceFixture {
  protected:
    void SetUp() override {
        GuidanceFixture::SetUp();
        a = AddWaypoint(L"ALPHA", 0.0f, 0.0f);
        b = AddWaypoint(L"BRAVO", 0.05f, 0.0f);
        c = AddWaypoint(L"CHARLIE", 0.1f, 0.0f);
        d = AddWaypoint(L"DELTAFOXTROTGOLF", 0.15f, 0.0f);
        SetRoute({a, b, c, d}, 1);
        PlaceAircraft(0.01f, 0.0f);
        ActiveRoute.distanceToNext = 2.4f;
    }
    int a = 0, b = 0, c = 0, d = 0;
};

TEST_F(RouteDisplay, OnTheGroundLabelsShowTheDistanceAlongTheRoute) {
    DrawRoute();
    // Point 0 gets no label; the next point its distance, later ones the
    // distance along the route; names cut to 11 characters.
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"BRAVO D   2.4", L"CHARLIE D   5.4",
                                                  L"DELTAFOXTRO D   8.4"}));
    for (const auto& line : recording.lines) {
        EXPECT_EQ(line.colour, RGB(0, 0, 0));
    }
}

TEST_F(RouteDisplay, CorridorRunsFromTheAbeamLineAndContinuesAlongTheNextLeg) {
    DrawRoute();
    // Corridor: two lines from y = 0 to the next point, two for the
    // continuation, then the plain line to the last point.
    ASSERT_EQ(recording.lines.size(), 5u);
    const int aircraftRow = recording.lines[0].y0;
    EXPECT_EQ(recording.lines[1].y0, aircraftRow);
    EXPECT_LT(recording.lines[0].x0, 120);
    EXPECT_GT(recording.lines[1].x0, 119);
    EXPECT_EQ(recording.lines[2].x0, recording.lines[0].x1); // continues from the left end
    EXPECT_EQ(recording.lines[3].x0, recording.lines[1].x1); // and from the right end
    EXPECT_EQ(recording.lines[4].x0, 120);                   // the plain line from point 2
}

TEST_F(RouteDisplay, PassedLegsArePlainAndTheLastLegEndsWithItsCorridor) {
    SetRoute({a, b, c, d}, 3);
    PlaceAircraft(0.12f, 0.0f);
    DrawRoute();
    // The plain line through the passed points runs below the screen; the
    // corridor of the last leg, from the abeam line, is the last thing drawn.
    ASSERT_GE(recording.lines.size(), 2u);
    const auto& left = recording.lines[recording.lines.size() - 2];
    const auto& right = recording.lines.back();
    EXPECT_EQ(left.y0, MapY(0.0f));
    EXPECT_EQ(right.y0, MapY(0.0f));
    EXPECT_LT(left.x0, right.x0);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"DELTAFOXTRO D   2.4"}));
}

TEST_F(RouteDisplay, NextPointBehindDrawsNoCorridorButTheContinuationStartsBesideIt) {
    PlaceAircraft(0.07f, 0.0f); // past BRAVO, which is still the next point
    DrawRoute();
    // No corridor; the continuation from beside BRAVO, then the plain line.
    ASSERT_EQ(recording.lines.size(), 3u);
    EXPECT_LT(recording.lines[0].x0, 120);
    EXPECT_GT(recording.lines[1].x0, 119);
    EXPECT_EQ(recording.lines[0].y0, recording.lines[1].y0);
}

TEST_F(RouteDisplay, InTheAirLabelsShowTheArrivalTime) {
    Airborne = true;
    AircraftState.groundSpeed = 60.0f; // a mile a minute
    GgaFix.timeOfDay = 12 * 3600 + 30 * 60;
    DrawRoute();
    EXPECT_EQ(Texts(),
              (std::vector<std::wstring>{L"BRAVO 12 32", L"CHARLIE 12 35", L"DELTAFOXTRO 12 38"}));
    GgaFix.timeOfDay = 23 * 3600 + 59 * 60;
    recording.Clear();
    DrawRoute();
    EXPECT_EQ(Texts()[2], L"DELTAFOXTRO 24 7"); // no wrap at midnight
}

TEST_F(RouteDisplay, InTheAirWithoutSpeedLabelsShowTheDistance) {
    Airborne = true;
    for (float speed : {0.0f, 1e-30f}) {
        recording.Clear();
        AircraftState.groundSpeed = speed;
        GgaFix.timeOfDay = 45319;
        DrawRoute();
        EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"BRAVO D   2.4", L"CHARLIE D   5.4",
                                                      L"DELTAFOXTRO D   8.4"}))
            << speed;
    }
}

} // namespace
