// Zone outlines: which zones, in which colour, through which vertices.
#include "display/zone_outlines.h"
#include "navdb/zone_file.h"
#include "support/recording_scene.h"

namespace {

// Tests append zones to the global ZoneTable and DrawZones turns them into recorded lines. A test
// that draws several cases resets the table before each, since AddZone only ever appends.
class ZoneOutlines : public RecordingScene {
  protected:
    // Takes the next free table entry and sets vertexCount back to zero, because an entry may
    // still hold an earlier zone. Callers keep the list within MaxZoneVertices; nothing is checked
    // here.
    void AddZone(int floor, int ceiling, std::initializer_list<std::pair<float, float>> vertices) {
        ZoneRecord& zone = ZoneTable.zone[ZoneTable.count++];
        zone.floor = floor;
        zone.ceiling = ceiling;
        zone.vertexCount = 0;
        for (const auto& [latitude, longitude] : vertices) {
            zone.latitude[zone.vertexCount] = latitude;
            zone.longitude[zone.vertexCount] = longitude;
            ++zone.vertexCount;
        }
    }
    // A small square ahead of the aircraft.
    void AddSquare(int floor, int ceiling) {
        AddZone(floor, ceiling,
                {{57.72f, 11.89f}, {57.72f, 11.91f}, {57.74f, 11.91f}, {57.74f, 11.89f}});
    }
};

TEST_F(ZoneOutlines, ColourShowsWhereTheAircraftIsAgainstTheBand) {
    PlaceAircraft(57.7f, 11.9f, 0.0f, 3000.0f);
    struct Case {
        int floor, ceiling;
        COLORREF colour;
    };
    // The aircraft is at 3000: a band of 1000-2500 lies below it (black), 3500-6000 above it
    // (blue). The last two cases put it exactly on the floor and exactly on the ceiling, and both
    // limits count as inside (red).
    for (const Case& c : {Case{1000, 2500, Black}, Case{3500, 6000, Blue}, Case{3000, 4000, Red},
                          Case{2000, 3000, Red}}) {
        ResetZoneTable();
        recording.Clear();
        AddSquare(c.floor, c.ceiling);
        DrawZones();
        // Has to stop the test on failure, because front() and back() below need a line to exist.
        ASSERT_EQ(recording.lines.size(), 4u) << c.floor;
        for (const auto& line : recording.lines) {
            EXPECT_EQ(line.colour, c.colour) << c.floor << "-" << c.ceiling;
        }
        // Closed: from the last vertex round to it again.
        EXPECT_EQ(recording.lines.front().x0, recording.lines.back().x1);
        EXPECT_EQ(recording.lines.front().y0, recording.lines.back().y1);
    }
}

TEST_F(ZoneOutlines, OnlyTheFirstVertexDecidesWhetherAZoneIsNear) {
    // First vertex 1.5 degrees north: skipped although the others are close.
    AddZone(0, 9000, {{59.2f, 11.9f}, {57.72f, 11.89f}, {57.72f, 11.91f}});
    DrawZones();
    EXPECT_TRUE(recording.lines.empty());

    // Whole degrees are exact in a float, so 58.0 - 57.0 is exactly 1.0 and tests the limit
    // itself, not a rounded neighbour.
    PlaceAircraft(57.0f, 11.0f, 0.0f, 1000.0f);
    ResetZoneTable();
    AddZone(0, 9000, {{58.0f, 11.0f}, {58.0f, 11.1f}, {58.1f, 11.1f}}); // exactly 1.0 north
    DrawZones();
    EXPECT_EQ(recording.lines.size(), 3u);

    // Exactly 2.0 degrees of longitude east or west: drawn (the segment
    // between the two close vertices is on the screen).
    for (float longitude : {13.0f, 9.0f}) {
        ResetZoneTable();
        recording.Clear();
        AddZone(0, 9000, {{57.0f, longitude}, {57.02f, 10.99f}, {57.02f, 11.01f}});
        DrawZones();
        EXPECT_FALSE(recording.lines.empty()) << longitude;
    }
}

TEST_F(ZoneOutlines, FewVerticesGiveDegenerateOutlines) {
    // A zone without vertices adds no line, so the single line expected below comes from the
    // second zone.
    AddZone(0, 9000, {});
    AddZone(0, 9000, {{57.72f, 11.9f}});
    DrawZones();
    ASSERT_EQ(recording.lines.size(), 1u); // one vertex: a zero-length line
    EXPECT_EQ(recording.lines[0].x0, recording.lines[0].x1);
    EXPECT_EQ(recording.lines[0].y0, recording.lines[0].y1);

    ResetZoneTable();
    recording.Clear();
    AddZone(0, 9000, {{57.72f, 11.89f}, {57.74f, 11.91f}});
    DrawZones();
    ASSERT_EQ(recording.lines.size(), 2u); // the segment twice, both ways
    EXPECT_EQ(recording.lines[0].x0, recording.lines[1].x1);
    EXPECT_EQ(recording.lines[0].x1, recording.lines[1].x0);
}

TEST_F(ZoneOutlines, FullZoneDrawsTwentyFiveSegments) {
    ZoneRecord& zone = ZoneTable.zone[ZoneTable.count++];
    zone.floor = 0;
    zone.ceiling = 9000;
    zone.vertexCount = MaxZoneVertices;
    for (int k = 0; k < MaxZoneVertices; ++k) {
        // Equal steps of one turn that stop one step before the start, so the closing segment has
        // a length too. As n vertices give n segments, the 25 lines expected come from 25
        // vertices.
        const double angle = 6.28318 * k / MaxZoneVertices;
        zone.latitude[k] = 57.73f + static_cast<float>(0.01 * std::cos(angle));
        // Twice the latitude radius, since a degree of longitude here is only about 0.53 as long:
        // the zone is nearly round on the ground.
        zone.longitude[k] = 11.9f + static_cast<float>(0.02 * std::sin(angle));
    }
    DrawZones();
    EXPECT_EQ(recording.lines.size(), 25u);
}

} // namespace
