// Loading "zones.txt": lines against the zone they give.
#include "navdb/zone_file.h"
#include "navdb_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ZoneFile = NavdbFixture;

struct Vertex {
    float latitude;
    float longitude;
};

// The expected contents of one ZoneRecord. zoneClass is the index of the class letter in
// ZoneClassLetters, so D is 3 and R is 10; vertices holds just the pairs in use, and its size is
// the expected vertexCount.
struct Zone {
    const wchar_t* name;
    const wchar_t* text2;
    const wchar_t* text3;
    const wchar_t* text4;
    int zoneClass;
    int floor;
    int ceiling;
    std::vector<Vertex> vertices;
};

struct LineCase {
    const char* line;
    Zone zone;
};

void ExpectZone(const ZoneRecord& record, const Zone& zone) {
    EXPECT_EQ(std::wstring(record.name), zone.name);
    EXPECT_EQ(std::wstring(record.text2), zone.text2);
    EXPECT_EQ(std::wstring(record.text3), zone.text3);
    EXPECT_EQ(std::wstring(record.text4), zone.text4);
    EXPECT_EQ(record.zoneClass, zone.zoneClass);
    EXPECT_EQ(record.floor, zone.floor);
    EXPECT_EQ(record.ceiling, zone.ceiling);
    // A fatal check, so a wrong count leaves this function before the loop can index past
    // zone.vertices. It ends only this function; the calling test goes on with its next line.
    ASSERT_EQ(record.vertexCount, static_cast<int>(zone.vertices.size()));
    for (int k = 0; k < record.vertexCount; ++k) {
        EXPECT_FLOAT_EQ(record.latitude[k], zone.vertices[k].latitude) << k;
        EXPECT_FLOAT_EQ(record.longitude[k], zone.vertices[k].longitude) << k;
    }
}

TEST_F(ZoneFile, EachLineGivesItsZone) {
    // Each single space or tab ends a fixed field, so the four spaces in "Z1    E" give three
    // empty texts before the class. Numbers are read as far as they go: "4500FT" is 4500 and
    // "7.2E" is 7.2. A pair cut short gets longitude 0. A floor too large for an int comes out as
    // the largest int, 2147483647.
    const LineCase cases[] = {
        {"ZONE1 CTR NORTH INFO D 0 4500 46.50 7.20 46.60 7.20 46.60 7.40 46.50 7.40\n",
         {L"ZONE1",
          L"CTR",
          L"NORTH",
          L"INFO",
          3,
          0,
          4500,
          {{46.5f, 7.2f}, {46.6f, 7.2f}, {46.6f, 7.4f}, {46.5f, 7.4f}}}},
        {"Z\tTMA\tA\tB\tR\t-100\t9500\t-46.5\t-7.2\n",
         {L"Z", L"TMA", L"A", L"B", 10, -100, 9500, {{-46.5f, -7.2f}}}},
        // The seven fixed fields alone: no vertices.
        {"Z1 CTR N I C 1000 4500\n", {L"Z1", L"CTR", L"N", L"I", 2, 1000, 4500, {}}},
        {"Z1 CTR N I C 1000 4500", {L"Z1", L"CTR", L"N", L"I", 2, 1000, 4500, {}}},
        // Runs of separators before a pair and at the end are passed over.
        {"Z1 CTR N I D 0 4500   46.5 7.2 \t  46.6 7.3   \n",
         {L"Z1", L"CTR", L"N", L"I", 3, 0, 4500, {{46.5f, 7.2f}, {46.6f, 7.3f}}}},
        // Two spaces inside a pair: longitude 0, and the rest shifts.
        {"Z1 CTR N I D 0 4500 46.5  7.2 46.6 7.3\n",
         {L"Z1", L"CTR", L"N", L"I", 3, 0, 4500, {{46.5f, 0}, {7.2f, 46.6f}, {7.3f, 0}}}},
        // Two-letter class: the first letter counts, the second is passed
        // over, the floor is empty and the ceiling is read from its text.
        {"Z1 CTR N I DX 1000 4500 46.5 7.2\n",
         {L"Z1", L"CTR", L"N", L"I", 3, 0, 1000, {{4500, 46.5f}, {7.2f, 0}}}},
        // Lower-case and unknown classes match nothing.
        {"Z1 CTR N I d 0 4500\n", {L"Z1", L"CTR", L"N", L"I", 0, 0, 4500, {}}},
        {"Z1 CTR N I X 0 4500\n", {L"Z1", L"CTR", L"N", L"I", 0, 0, 4500, {}}},
        // Empty text fields.
        {"Z1    E 0 4500\n", {L"Z1", L"", L"", L"", 4, 0, 4500, {}}},
        {"Z1 CTR N I D 0\n", {L"Z1", L"CTR", L"N", L"I", 3, 0, 0, {}}},
        {"Z1 CTR N I D 0 4500 46.5\n", {L"Z1", L"CTR", L"N", L"I", 3, 0, 4500, {{46.5f, 0}}}},
        {"Z1 CTR N I D 0FT 4500FT 46.5N 7.2E\r\n",
         {L"Z1", L"CTR", L"N", L"I", 3, 0, 4500, {{46.5f, 7.2f}}}},
        {"ABC\n", {L"ABC", L"", L"", L"", 0, 0, 0, {}}},
        // Beyond the buffers: what fits is kept, the rest of the field passed
        // over, and the line reads on normally.
        {"ABCDEFGHIJKLMNOPQRSTUVW TEXT2LONG THIRD-FIELD-LONGER-THAN-19 "
         "FOURTH-FIELD-LONGER-THAN-19 G 123456789012345678 -4500 46.123456789012999 7.5\n",
         {L"ABCDEFGHIJKLMNOPQRS",
          L"TEXT2L",
          L"THIRD-FIELD-LONGER-",
          L"FOURTH-FIELD-LONGER",
          6,
          2147483647,
          -4500,
          {{46.1234567890f, 7.5f}}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // A class letter that matches nothing leaves the record's old class in place. Without this
        // reset the cases with d and X would see the class 3 of the case before them instead of 0.
        ResetZoneTable();
        Write("zones.txt", c.line);
        LoadZones();
        // Fatal, because the next line reads record 0, which means something only when the line
        // was accepted.
        ASSERT_EQ(ZoneTable.count, 1);
        ExpectZone(ZoneTable.zone[0], c.zone);
    }
}

TEST_F(ZoneFile, EveryClassLetterGivesItsIndex) {
    // The order is the order of the class indices: A to G are 0 to 6, then M 7, N 8, P 9 and R 10.
    // The loop runs to ZoneClassCount, so a class added there needs its letter here at the same
    // place.
    const wchar_t* letters = L"ABCDEFGMNPR";
    for (int i = 0; i < ZoneClassCount; ++i) {
        EXPECT_EQ(ZoneClassLetters[i][0], letters[i]);
        EXPECT_EQ(ZoneClassLetters[i][1], L'\0');
        Write("zones.txt",
              std::string("Z1 CTR N I ") + static_cast<char>(letters[i]) + " 0 4500\n");
        LoadZones();
        // Still 1 after every pass: each load starts again at record 0 and does not append to the
        // zones of the load before.
        ASSERT_EQ(ZoneTable.count, 1);
        EXPECT_EQ(ZoneTable.zone[0].zoneClass, i);
    }
    // A letter outside the table leaves the class of that record as it was.
    Write("zones.txt", "Z1 CTR N I x 0 4500\n");
    // There is deliberately no ResetZoneTable before this load. The loop ended with R, so record 0
    // still holds the last index, and the small x does not change it.
    LoadZones();
    EXPECT_EQ(ZoneTable.zone[0].zoneClass, ZoneClassCount - 1);
}

TEST_F(ZoneFile, SkippedLinesAddNothing) {
    // A leading space or tab rules a zone line out, where a route file accepts leading spaces.
    // "Z1" is too short with either kind of line end.
    for (const char* line : {"# Z1 CTR N I D 0 4500\n", " Z1 CTR N I D 0 4500\n",
                             "\tZ1 CTR N I D 0 4500\n", "Z1\n", "Z1\r\n", "\n", "   \n"}) {
        SCOPED_TRACE(line);
        Write("zones.txt", line);
        LoadZones();
        EXPECT_EQ(ZoneTable.count, 0);
    }
}

TEST_F(ZoneFile, EveryAcceptedLineGivesOneZoneInFileOrder) {
    // The second zone line begins with a space and is skipped without leaving a gap, so Z3 lands
    // at index 1. Z4 has no vertices and still counts as a zone.
    Write("zones.txt", "# zones\n"
                       "Z1 CTR N I D 0 4500 46.5 7.2 46.6 7.2 46.6 7.4\n"
                       " Z2 CTR N I D 0 4500 46.5 7.2\n"
                       "Z3 TMA S I C 4500 9500 47.5 8.2 47.6 8.2 47.6 8.4\n"
                       "Z4 TMA S I C 9500 19500\n");
    LoadZones();
    ASSERT_EQ(ZoneTable.count, 3);
    EXPECT_EQ(std::wstring(ZoneTable.zone[0].name), L"Z1");
    EXPECT_EQ(std::wstring(ZoneTable.zone[1].name), L"Z3");
    EXPECT_EQ(ZoneTable.zone[1].floor, 4500);
    EXPECT_EQ(std::wstring(ZoneTable.zone[2].name), L"Z4");

    std::filesystem::remove(backend.ProgramDir() + "zones.txt");
    // Loading without the file must empty the table, or the three zones of the earlier load would
    // live on.
    LoadZones();
    EXPECT_EQ(ZoneTable.count, 0);
}

TEST_F(ZoneFile, ZonesAndVerticesBeyondTheCapacityArePassedOver) {
    // Vertex k is the pair k, -k, so a stored value tells which pair it came from. Five pairs more
    // than fit are written; the last one kept is 24, -24, the 25th.
    std::string pairs;
    for (int k = 0; k < MaxZoneVertices + 5; ++k) {
        pairs += " " + std::to_string(k) + " " + std::to_string(-k);
    }
    std::string file;
    for (int i = 0; i < MaxZones + 5; ++i) {
        file += "Z" + std::to_string(i) + " CTR N I D 0 4500" + pairs + "\n";
    }
    Write("zones.txt", file);
    LoadZones();
    ASSERT_EQ(ZoneTable.count, MaxZones);
    const ZoneRecord& last = ZoneTable.zone[MaxZones - 1];
    // Numbering starts at Z0, so with room for 200 zones the last one kept is Z199; the five lines
    // after it must not overwrite it.
    EXPECT_EQ(std::wstring(last.name), L"Z199");
    EXPECT_EQ(last.vertexCount, MaxZoneVertices);
    EXPECT_FLOAT_EQ(last.latitude[MaxZoneVertices - 1], 24.0f);
    EXPECT_FLOAT_EQ(last.longitude[MaxZoneVertices - 1], -24.0f);
    EXPECT_EQ(last.zoneClass, 3);
}

TEST_F(ZoneFile, RestOfALineLongerThanTheBufferIsPassedOver) {
    std::string pairs;
    // The 100 pairs take 400 characters after the 19 of the fixed fields, which puts Z9 beyond the
    // line buffer. If the rest of the line came back as a line of its own, it would add a zone and
    // the count would be 3.
    for (int k = 0; k < 100; ++k) {
        pairs += " 1 2";
    }
    Write("zones.txt", "Z1 CTR N I D 0 4500" + pairs + " Z9 CTR N I D 0 1\nZ2 CTR N I D 0 1\n");
    LoadZones();
    ASSERT_EQ(ZoneTable.count, 2);
    EXPECT_EQ(std::wstring(ZoneTable.zone[1].name), L"Z2");
    // The part of the line that was read holds more pairs than a zone has room for, so the
    // vertices stop at the capacity.
    EXPECT_EQ(ZoneTable.zone[0].vertexCount, MaxZoneVertices);
}

} // namespace
