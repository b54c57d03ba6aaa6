// The route in the view: lines, the corridor, and the labels of the points
// from the next one on.
#include "app/view_scale.h"
#include "display/projection.h"
#include "display/world_window.h"
#include "flightlog/airborne.h"
#include "gps/gga_fix.h"
#include "guidance/guidance_fixture.h"
#include "guidance/route_display.h"

#include <utility>

namespace {

class RouteDisplay : public GuidanceFixture {
  protected:
    void SetUp() override {
        GuidanceFixture::SetUp();
        a = AddWaypoint(L"ALPHA", 0.0f, 0.0f);
        b = AddWaypoint(L"BRAVO", 0.05f, 0.0f);
        c = AddWaypoint(L"CHARLIE", 0.1f, 0.0f);
        d = AddWaypoint(L"DELTAFOXTROTGOLF", 0.2f, 0.0f); // legs of 3, 3 and 6 miles
        SetRoute({a, b, c, d}, 1);
        PlaceAircraft(0.01f, 0.0f);
        ActiveRoute.distanceToNext = 2.4f;
    }
    int a = 0, b = 0, c = 0, d = 0;
};

TEST_F(RouteDisplay, OnTheGroundLabelsShowTheDistanceAlongTheRoute) {
    DrawRoute();
    // Point 0 gets no label; the next point its distance, later ones the
    // distance along the route, each adding the leg that ends there; names
    // cut to 11 characters.
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"BRAVO D   2.4", L"CHARLIE D   5.4",
                                                  L"DELTAFOXTRO D  11.4"}));
    for (const auto& line : recording.lines) {
        EXPECT_EQ(line.colour, RGB(0, 0, 0));
    }
    // Each label 5 pixels right of its point and 6 above it.
    ASSERT_EQ(recording.texts.size(), 3u);
    const int points[] = {b, c, d};
    for (int i = 0; i < 3; ++i) {
        ProjectHeadingUp(WaypointTable.longitude[points[i]], WaypointTable.latitude[points[i]]);
        EXPECT_EQ(recording.texts[i].x, MapX(ProjectedPoint.x) + 5) << i;
        EXPECT_EQ(recording.texts[i].y, MapY(ProjectedPoint.y) - 6) << i;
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

TEST_F(RouteDisplay, NextPointAheadButNotBeyondTheFromPointDrawsNoCorridor) {
    // Beside the leg, flying east-south-east: BRAVO is ahead, but less far
    // ahead than ALPHA.
    PlaceAircraft(0.01f, -0.02f, 2.0f);
    ProjectHeadingUp(WaypointTable.longitude[a], WaypointTable.latitude[a]);
    const float fromAhead = RotatedPoint.y;
    ProjectHeadingUp(WaypointTable.longitude[b], WaypointTable.latitude[b]);
    ASSERT_GT(RotatedPoint.y, 0.0f);
    ASSERT_LT(RotatedPoint.y, fromAhead);
    DrawRoute();
    // Only the continuation from beside BRAVO and the plain line on: no
    // line starts on the abeam line.
    ASSERT_FALSE(recording.lines.empty());
    for (const auto& line : recording.lines) {
        EXPECT_NE(line.y0, MapY(0.0f));
    }
}

// Zoomed in, so that a pixel is a small part of the corridor's width.
TEST_F(RouteDisplay, CorridorCrossesTheAbeamLineAndEndsBesideThePointsAtAQuarterMile) {
    ViewScale = 1.0f;
    SetViewFromScale();
    // Off the leg to the east, flying a little west of north.
    PlaceAircraft(0.04f, 0.001f, 6.0f);
    const auto rotated = [](int waypoint) {
        ProjectHeadingUp(WaypointTable.longitude[waypoint], WaypointTable.latitude[waypoint]);
        return RotatedPoint;
    };
    const ViewPoint from = rotated(a);
    const ViewPoint next = rotated(b);
    const ViewPoint after = rotated(c);
    const float x0 = from.x + (next.x - from.x) * (0.0f - from.y) / (next.y - from.y);
    const auto pixel = [](float x, float y) {
        ProjectPerspective(x, y);
        return std::pair<int, int>{MapX(ProjectedPoint.x), MapY(ProjectedPoint.y)};
    };
    const auto beside = [](float x, double offset) {
        return static_cast<float>(static_cast<double>(x) + offset);
    };
    const std::pair<int, int> leftStart{MapX(beside(x0, -1.0 / 240.0)), MapY(0.0f)};
    const std::pair<int, int> rightStart{MapX(beside(x0, 1.0 / 240.0)), MapY(0.0f)};
    const auto leftEnd = pixel(beside(next.x, -1.0 / 240.0), next.y);
    const auto rightEnd = pixel(beside(next.x, 1.0 / 240.0), next.y);
    const auto leftAfter = pixel(beside(after.x, -1.0 / 240.0), after.y);
    const auto rightAfter = pixel(beside(after.x, 1.0 / 240.0), after.y);
    // The corridor is wide on this scale: well over a hundred pixels.
    ASSERT_GT(rightStart.first - leftStart.first, 100);

    recording.Clear();
    DrawRoute();
    ASSERT_GE(recording.lines.size(), 4u);
    const auto start = [&](int i) {
        return std::pair<int, int>{recording.lines[i].x0, recording.lines[i].y0};
    };
    const auto end = [&](int i) {
        return std::pair<int, int>{recording.lines[i].x1, recording.lines[i].y1};
    };
    EXPECT_EQ(start(0), leftStart);
    EXPECT_EQ(end(0), leftEnd);
    EXPECT_EQ(start(1), rightStart);
    EXPECT_EQ(end(1), rightEnd);
    EXPECT_EQ(start(2), leftEnd);
    EXPECT_EQ(end(2), leftAfter);
    EXPECT_EQ(start(3), rightEnd);
    EXPECT_EQ(end(3), rightAfter);
}

TEST_F(RouteDisplay, InTheAirLabelsShowTheArrivalTime) {
    Airborne = true;
    AircraftState.groundSpeed = 60.0f; // a mile a minute
    GgaFix.timeOfDay = 12 * 3600 + 30 * 60;
    DrawRoute();
    EXPECT_EQ(Texts(),
              (std::vector<std::wstring>{L"BRAVO 12 32", L"CHARLIE 12 35", L"DELTAFOXTRO 12 41"}));
    GgaFix.timeOfDay = 23 * 3600 + 59 * 60;
    recording.Clear();
    DrawRoute();
    EXPECT_EQ(Texts()[2], L"DELTAFOXTRO 24 10"); // no wrap at midnight
}

// A time field that reads as a negative time of day (a minus sign where a
// digit belongs) gives no clock time to add to: the labels show the
// distances, as without speed.
TEST_F(RouteDisplay, InTheAirANegativeTimeOfDayShowsTheDistance) {
    Airborne = true;
    AircraftState.groundSpeed = 60.0f;
    struct Case {
        const wchar_t* time;
        int timeOfDay;
        std::wstring nextLabel;
    };
    const Case cases[] = {
        {L"-10000", -3600, L"BRAVO D   2.4"},
        {L"00-100", -60, L"BRAVO D   2.4"},
        {L"123000", 45000, L"BRAVO 12 32"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.time);
        recording.Clear();
        const std::wstring sentence = std::wstring(L"$GPGGA,") + row.time +
                                      L",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
        ASSERT_TRUE(ParseGga(sentence.c_str()));
        ASSERT_EQ(GgaFix.timeOfDay, row.timeOfDay);
        DrawRoute();
        ASSERT_FALSE(Texts().empty());
        EXPECT_EQ(Texts()[0], row.nextLabel);
    }
}

TEST_F(RouteDisplay, InTheAirWithoutSpeedLabelsShowTheDistance) {
    Airborne = true;
    for (float speed : {0.0f, 1e-30f}) {
        recording.Clear();
        AircraftState.groundSpeed = speed;
        GgaFix.timeOfDay = 45319;
        DrawRoute();
        EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"BRAVO D   2.4", L"CHARLIE D   5.4",
                                                      L"DELTAFOXTRO D  11.4"}))
            << speed;
    }
}

} // namespace
