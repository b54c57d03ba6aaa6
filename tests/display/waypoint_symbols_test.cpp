// Waypoint symbols by kind, distance and altitude.
#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "display/projection.h"
#include "display/waypoint_symbols.h"
#include "display/world_window.h"
#include "navdb/waypoint_file.h"
#include "support/recording_scene.h"

#include <cwchar>
#include <limits>
#include <utility>

namespace {

// Fills the waypoint table by hand, draws all waypoints and checks the recorded lines and labels.
// A waypoint passes through the heading-up rotation, the perspective and the world window before
// it becomes pixels, and its kind, distance and elevation decide the symbol. The tests place
// points relative to an aircraft at 57.7 N 11.9 E flying north at 1000 feet, unless they set
// something else. Waypoints are drawn in table order, which the colour checks rely on.
class WaypointSymbols : public RecordingScene {
  protected:
    int Add(const wchar_t* name, float latitude, float longitude, int kind, float elevation = 0) {
        const int i = WaypointTable.count++;
        // Copying at most NameLength - 1 characters leaves the last element alone; it must stay
        // zero to end a name of full length.
        std::wcsncpy(WaypointTable.name[i], name, NameLength - 1);
        WaypointTable.latitude[i] = latitude;
        WaypointTable.longitude[i] = longitude;
        WaypointTable.kind[i] = kind;
        WaypointTable.elevation[i] = elevation;
        return i;
    }
    // The index is the one Add returned. An airfield that does not get this call counts as one
    // without a runway.
    void GiveRunway(int i, float lat1, float lon1, float lat2, float lon2) {
        WaypointTable.runwayLat1[i] = lat1;
        WaypointTable.runwayLon1[i] = lon1;
        WaypointTable.runwayLat2[i] = lat2;
        WaypointTable.runwayLon2[i] = lon2;
    }
    // Degrees of latitude for a distance in nautical miles.
    static float Miles(float nm) { return nm / 60.0f; }
};

TEST_F(WaypointSymbols, PlainPointIsASquareWithItsName) {
    Add(L"ABCDEFGHIJKLMNOPQRS", 57.7f + Miles(2), 11.9f, 2);
    // The symbol has to choose black itself and not take over the colour left by earlier drawing.
    SetDrawColor(130, 255, 150); // what the cycle leaves: the ground's green
    DrawAllWaypoints();
    ASSERT_EQ(recording.lines.size(), 4u);
    const auto& first = recording.lines[0];
    // The outline starts at the corner three pixels right of and below the centre, so the centre
    // is worked out from there. The fourth line must end at that corner again, which closes the
    // square.
    const int px = first.x0 - 3;
    const int py = first.y0 - 3;
    EXPECT_EQ(px, 120);
    EXPECT_EQ(first.x1, px - 3);
    EXPECT_EQ(recording.lines[3].x1, px + 3);
    EXPECT_EQ(recording.lines[3].y1, py + 3);
    for (const auto& line : recording.lines) {
        EXPECT_EQ(line.colour, Black);
        EXPECT_EQ(line.width, 2);
    }
    ASSERT_EQ(recording.texts.size(), 1u);
    EXPECT_EQ(recording.texts[0].text, L"ABCDEFGHIJKLMNOPQRS"); // 19 characters whole
    EXPECT_EQ(recording.texts[0].x, px + 5);
    EXPECT_EQ(recording.texts[0].y, py - 6);
}

TEST_F(WaypointSymbols, AbeamAndBehindAreNotDrawn) {
    // Being ahead is a strict condition, so a point at exactly 0 is left out like those abeam and
    // behind.
    Add(L"HERE", 57.7f, 11.9f, 0);   // the aircraft's own point: exactly 0 ahead
    Add(L"ABEAM", 57.7f, 11.85f, 0); // due west while flying north
    Add(L"BEHIND", 57.7f - Miles(1), 11.9f, 0);
    DrawAllWaypoints();
    EXPECT_TRUE(recording.lines.empty());
    EXPECT_TRUE(recording.texts.empty());
}

TEST_F(WaypointSymbols, NearAirfieldIsAGreyRunwayAndBlackFollows) {
    const int near = Add(L"NEAR", 57.7f + Miles(4), 11.9f, 1, 100);
    GiveRunway(near, 57.7f + Miles(3.8f), 11.9f, 57.7f + Miles(4.2f), 11.9f);
    // This plain point comes after the runway in the table, so its black lines show that the grey
    // does not carry over.
    Add(L"AFTER", 57.7f + Miles(2), 11.89f, 0);
    DrawAllWaypoints();
    // Four lines of runway outline come first, then the four of the square.
    ASSERT_EQ(recording.lines.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(recording.lines[i].colour, Grey);
    }
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(recording.lines[i].colour, Black);
    }
    ASSERT_EQ(recording.texts.size(), 1u); // the runway has no label
    EXPECT_EQ(recording.texts[0].text, L"AFTER");
}

// Zoomed in, so that the runway's half-width of 0.00027 degree is many
// pixels: the outline runs through the four corners beside its ends in order.
TEST_F(WaypointSymbols, RunwayOutlineRunsThroughTheCornersBesideItsEnds) {
    ViewScale = 0.05f;
    SetViewFromScale();
    // The slight turn to the right means that the corners must be worked out after the rotation;
    // offsets in longitude would give other pixels.
    PlaceAircraft(57.7f, 11.9f, 0.3f, 1000.0f);
    const int field = Add(L"FIELD", 57.7004f, 11.9f, 1, 100);
    GiveRunway(field, 57.7002f, 11.8998f, 57.7006f, 11.9003f);
    // Each projection overwrites the global RotatedPoint, so the lambda returns a copy that
    // survives the next call.
    const auto end = [](float latitude, float longitude) {
        ProjectHeadingUp(longitude, latitude);
        return RotatedPoint;
    };
    const ViewPoint end1 = end(57.7002f, 11.8998f);
    const ViewPoint end2 = end(57.7006f, 11.9003f);
    const auto corner = [](const ViewPoint& point, double offset) {
        // The half-width is added across the screen, after the rotation and before the
        // perspective, so the nearer end comes out wider. The sum is made in double and then
        // narrowed, because the pixels are compared exactly.
        ProjectPerspective(static_cast<float>(static_cast<double>(point.x) + offset), point.y);
        return std::pair<int, int>{MapX(ProjectedPoint.x), MapY(ProjectedPoint.y)};
    };
    // The order is left of end 1, left of end 2, right of end 2, right of end 1, so joining
    // neighbours goes round the runway without crossing it.
    const std::pair<int, int> corners[] = {corner(end1, -0.00027), corner(end2, -0.00027),
                                           corner(end2, 0.00027), corner(end1, 0.00027)};
    // If the corners fell on the same few pixels, a wrong order could still pass.
    ASSERT_GT(corners[3].first - corners[0].first, 40); // far wider than a pixel

    DrawAllWaypoints();
    ASSERT_EQ(recording.lines.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const auto& line = recording.lines[i];
        EXPECT_EQ(std::make_pair(line.x0, line.y0), corners[i]) << i;
        // The modulo brings the fourth line back to the first corner.
        EXPECT_EQ(std::make_pair(line.x1, line.y1), corners[(i + 1) % 4]) << i;
        EXPECT_EQ(line.colour, Grey);
    }
}

TEST_F(WaypointSymbols, FarOrRunwaylessAirfieldIsAPlainSymbol) {
    const int far = Add(L"FAR", 57.7f + Miles(6), 11.9f, 1, 100);
    // This field has a runway but is 6 miles away, while NORUNWAY is within range at 4 miles but
    // has none. Either reason alone is enough for the plain symbol.
    GiveRunway(far, 57.7f + Miles(5.8f), 11.9f, 57.7f + Miles(6.2f), 11.9f);
    Add(L"NORUNWAY", 57.7f + Miles(4), 11.91f, 1, 100);
    DrawAllWaypoints();
    ASSERT_EQ(recording.texts.size(), 2u);
    EXPECT_EQ(recording.texts[0].text, L"FAR");
    EXPECT_EQ(recording.texts[1].text, L"NORUNWAY");
    for (const auto& line : recording.lines) {
        EXPECT_EQ(line.colour, Black);
    }
}

TEST_F(WaypointSymbols, RunwayDataBeyondTheFirstHundredIsNotUsed) {
    // These take indexes 0 to 99 and lie far behind the aircraft, so they draw nothing and FIELD
    // gets index 100.
    for (int i = 0; i < 100; ++i) {
        Add(L"BEHIND", 50.0f, 11.9f, 0);
    }
    Add(L"FIELD", 57.7f + Miles(4), 11.9f, 1, 100);
    DrawAllWaypoints();
    ASSERT_EQ(recording.texts.size(), 1u);
    EXPECT_EQ(recording.texts[0].text, L"FIELD");
}

TEST_F(WaypointSymbols, ObstacleSpikesByAltitude) {
    // Aircraft at 1000 feet; the base row is set to 200 and the horizon is 27.
    const float latitude = 57.7f + Miles(1);
    ProjectHeadingUp(11.9f, latitude);
    const float y = ProjectedPoint.y;
    const float height = ViewWindow.height;
    // The window is moved without changing its height so that the point lies 69.5 rows above the
    // bottom: 269 - 69 = 200. The half row keeps float rounding from tipping the result to a
    // neighbouring row.
    SetWorldWindow(ViewWindow.xMin, y - 69.5f * height / 269.0f, ViewWindow.xMax,
                   y - 69.5f * height / 269.0f + height);
    ASSERT_EQ(MapY(y), 200);
    HorizonRow = 27;

    // Below the aircraft's altitude the spike covers top / 1000 of the 173 rows between base 200
    // and horizon 27. For 600 feet that is 103.8 rows, so the tip is at 96.2, cut to 96; for 800
    // it is 61.6, cut to 61. From 1000 feet up the tip stays at row 9, 18 rows above the horizon.
    struct Case {
        float top;
        bool drawn;
        COLORREF colour;
        int tipRow;
    };
    // Exactly 500 below is not drawn, exactly 250 below is black, and at the
    // aircraft's altitude the tip is above the horizon.
    for (const Case& c :
         {Case{400, false, Black, 0}, Case{500, false, Black, 0}, Case{600, true, Black, 96},
          Case{750, true, Black, 70}, Case{800, true, Red, 61}, Case{1000, true, Red, 9},
          Case{1200, true, Red, 9}}) {
        // Each case needs a table with just its own mast, or the earlier ones would add their
        // lines.
        ResetWaypointTable();
        recording.Clear();
        Add(L"MAST", latitude, 11.9f, 4, c.top);
        DrawAllWaypoints();
        if (!c.drawn) {
            EXPECT_TRUE(recording.lines.empty()) << c.top;
            continue;
        }
        ASSERT_EQ(recording.lines.size(), 2u) << c.top;
        EXPECT_EQ(recording.lines[0].y0, 200);
        EXPECT_EQ(recording.lines[0].y1, c.tipRow) << c.top;
        EXPECT_EQ(recording.lines[1].y1, 200);
        EXPECT_EQ(recording.lines[0].colour, c.colour) << c.top;
        EXPECT_TRUE(recording.texts.empty());
    }
    // Black again after a red spike.
    Add(L"PLAIN", latitude, 11.91f, 0);
    recording.Clear();
    DrawAllWaypoints();
    EXPECT_EQ(recording.lines.back().colour, Black);
}

TEST_F(WaypointSymbols, ObstacleBelowAnAircraftAtZeroFeetHasNoHeight) {
    // A height taken as top / altitude would divide by zero here. The obstacle is 100 feet below,
    // which is close enough for red, and its spike keeps both lines but has no height.
    AircraftState.altitudeFeet = 0.0f;
    Add(L"LOW", 57.7f + Miles(1), 11.9f, 4, -100.0f);
    DrawAllWaypoints();
    ASSERT_EQ(recording.lines.size(), 2u);
    EXPECT_EQ(recording.lines[0].y1, recording.lines[0].y0);
    EXPECT_EQ(recording.lines[0].colour, Red);
}

TEST_F(WaypointSymbols, AbsurdCoordinatesAreClippedOrSkipped) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // This point is barely ahead, so it counts as in front, yet it lies more than 150 degrees to
    // the side.
    Add(L"FAR", 57.7f + Miles(0.001f), 170.0f, 0);
    // Values near the largest float can turn into infinity during the projection.
    Add(L"HUGE", 3e38f, -3e38f, 4, 1e30f);
    Add(L"INF", inf, 11.9f, 1, 0);
    Add(L"NAN", nan, nan, 0);
    const int field = Add(L"RUNWAY", 57.7f + Miles(1), 11.9f, 1, 0);
    GiveRunway(field, 1e30f, -1e30f, 3e38f, 11.9f);
    DrawAllWaypoints();
    // It is left open how many lines are drawn. Those that are must start and end close to the 241
    // by 269 surface, not at saturated pixel values.
    for (const auto& line : recording.lines) {
        EXPECT_GE(line.x0, -10);
        EXPECT_LE(line.x0, 250);
        EXPECT_GE(line.y1, -10);
        EXPECT_LE(line.y1, 280);
    }
}

} // namespace
