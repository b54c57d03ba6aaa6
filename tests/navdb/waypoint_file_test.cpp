// Loading "waypoints.txt": lines against the entry they give.
#include "navdb/waypoint_file.h"
#include "navdb_fixture.h"

#include <filesystem>
#include <string>

namespace {

using WaypointFile = NavdbFixture;

struct Entry {
    const wchar_t* name;
    float latitude;
    float longitude;
    int kind;
    float elevation;
    float runway[4]; // lat1, lon1, lat2, lon2; all 0 when there is none
};

struct LineCase {
    const char* line;
    Entry entry;
};

TEST_F(WaypointFile, EachLineGivesItsEntry) {
    const std::string name19 = "ABCDEFGHIJKLMNOPQRS";
    const LineCase cases[] = {
        {"PASS 46.7000 7.4000 R\n", {L"PASS", 46.7f, 7.4f, 5, 0, {}}},
        {"MAST 46.6000 7.3000 O 950\n", {L"MAST", 46.6f, 7.3f, 4, 950, {}}},
        {"FIELD1 46.5000 7.2500 A 420 46.4950 7.2400 46.5050 7.2600\n",
         {L"FIELD1", 46.5f, 7.25f, 1, 420, {46.495f, 7.24f, 46.505f, 7.26f}}},
        {"P\t-46.5\t-7.25\tE\n", {L"P", -46.5f, -7.25f, 2, 0, {}}},
        {"P 1 2 N\n", {L"P", 1, 2, 3, 0, {}}},
        {"P 1 2 U\n", {L"P", 1, 2, 6, 0, {}}},
        {"P 1 2 V\n", {L"P", 1, 2, 7, 0, {}}},
        {"P 1 2 X 950\n", {L"P", 1, 2, 0, 0, {}}},
        {"P 1 2\n", {L"P", 1, 2, 0, 0, {}}},
        // Leading spaces are not part of the name.
        {"   PASS 46.7 7.4 R\n", {L"PASS", 46.7f, 7.4f, 5, 0, {}}},
        // Two spaces: an empty latitude, and every later field one place on.
        {"PASS  46.7 7.4 R\n", {L"PASS", 0, 46.7f, 0, 0, {}}},
        {"PASS 46.7  E 7.4\n", {L"PASS", 46.7f, 0, 2, 0, {}}},
        // Lower-case letters are no kind; the rest of the line is ignored.
        {"FIELD 46.5 7.25 a 420 46.4 7.2 46.6 7.3\n", {L"FIELD", 46.5f, 7.25f, 0, 0, {}}},
        // Runway numbers: all four or no runway.
        {"FIELD 46.5 7.25 A 420 46.495 7.24 46.505\n", {L"FIELD", 46.5f, 7.25f, 1, 420, {}}},
        {"FIELD 46.5 7.25 A 420 46.495 7.24  46.505 7.26\n", {L"FIELD", 46.5f, 7.25f, 1, 420, {}}},
        {"FIELD 46.5 7.25 A 420\n", {L"FIELD", 46.5f, 7.25f, 1, 420, {}}},
        {"FIELD 46.5 7.25 A\n", {L"FIELD", 46.5f, 7.25f, 1, 0, {}}},
        {"FIELD 46.5 7.25 A  420 46.495 7.24 46.505 7.26\n", {L"FIELD", 46.5f, 7.25f, 1, 0, {}}},
        {"MAST 46.6 7.3 O\n", {L"MAST", 46.6f, 7.3f, 4, 0, {}}},
        {"MAST 46.6 7.3 O 950 46.4 7.2 46.6 7.3\n", {L"MAST", 46.6f, 7.3f, 4, 950, {}}},
        // Text after the number inside a field is ignored; no number is 0.
        {"P 46.5N 7.2E R\n", {L"P", 46.5f, 7.2f, 5, 0, {}}},
        {"P north east R\n", {L"P", 0, 0, 5, 0, {}}},
        // Four characters with the line feed make a line.
        {"ABC\n", {L"ABC", 0, 0, 0, 0, {}}},
        {"ABCD", {L"ABCD", 0, 0, 0, 0, {}}},
        {" #AB 1 2 E\n", {L"#AB", 1, 2, 2, 0, {}}},
        {"PASS 46.7 7.4 R\r\n", {L"PASS", 46.7f, 7.4f, 5, 0, {}}},
        {"MAST 46.6 7.3 O 950\r\n", {L"MAST", 46.6f, 7.3f, 4, 950, {}}},
        {"ABCDEFGHIJKLMNOPQRS 1 2 E\n", {L"ABCDEFGHIJKLMNOPQRS", 1, 2, 2, 0, {}}},
        // Beyond the buffers: the first 19 characters of a name, the first 14
        // of a number; the rest of the field is passed over.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ 1 2 E\n", {L"ABCDEFGHIJKLMNOPQRS", 1, 2, 2, 0, {}}},
        {"P 46.12345678901299999 7.25 R\n", {L"P", 46.123456789013f, 7.25f, 5, 0, {}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        Write("waypoints.txt", c.line);
        ASSERT_TRUE(LoadWaypoints());
        ASSERT_EQ(WaypointTable.count, 1);
        EXPECT_EQ(std::wstring(WaypointTable.name[0]), c.entry.name);
        EXPECT_FLOAT_EQ(WaypointTable.latitude[0], c.entry.latitude);
        EXPECT_FLOAT_EQ(WaypointTable.longitude[0], c.entry.longitude);
        EXPECT_EQ(WaypointTable.kind[0], c.entry.kind);
        EXPECT_FLOAT_EQ(WaypointTable.elevation[0], c.entry.elevation);
        EXPECT_FLOAT_EQ(WaypointTable.runwayLat1[0], c.entry.runway[0]);
        if (c.entry.runway[0] != 0.0f) {
            EXPECT_FLOAT_EQ(WaypointTable.runwayLon1[0], c.entry.runway[1]);
            EXPECT_FLOAT_EQ(WaypointTable.runwayLat2[0], c.entry.runway[2]);
            EXPECT_FLOAT_EQ(WaypointTable.runwayLon2[0], c.entry.runway[3]);
        }
    }
}

TEST_F(WaypointFile, SkippedLinesAddNothing) {
    for (const char* line : {"# PASS 46.7 7.4 R\n", "AB\n", "AB\r\n", "ABC", "\tPASS 46.7 7.4 R\n",
                             "    \n", "   \t1 2 E\n", "\n"}) {
        SCOPED_TRACE(line);
        Write("waypoints.txt", line);
        EXPECT_TRUE(LoadWaypoints());
        EXPECT_EQ(WaypointTable.count, 0);
    }
}

TEST_F(WaypointFile, EntriesFollowFileOrderOfAcceptedLines) {
    Write("waypoints.txt", "# waypoints\n"
                           "PASS 46.7000 7.4000 R\n"
                           "AB\n"
                           "MAST 46.6000 7.3000 O 950\n"
                           "\n"
                           "FIELD1 46.5000 7.2500 A 420 46.4950 7.2400 46.5050 7.2600\n");
    ASSERT_TRUE(LoadWaypoints());
    ASSERT_EQ(WaypointTable.count, 3);
    EXPECT_EQ(std::wstring(WaypointTable.name[0]), L"PASS");
    EXPECT_EQ(std::wstring(WaypointTable.name[1]), L"MAST");
    EXPECT_EQ(std::wstring(WaypointTable.name[2]), L"FIELD1");
    EXPECT_FLOAT_EQ(WaypointTable.runwayLat1[2], 46.495f);
}

TEST_F(WaypointFile, MissingFileGivesFalseAndAnEmptyTable) {
    Write("waypoints.txt", "PASS 46.7 7.4 R\nMAST 46.6 7.3 O 950\n");
    ASSERT_TRUE(LoadWaypoints());
    ASSERT_EQ(WaypointTable.count, 2);
    std::filesystem::remove(backend.ProgramDir() + "waypoints.txt");
    EXPECT_FALSE(LoadWaypoints());
    EXPECT_EQ(WaypointTable.count, 0);
}

TEST_F(WaypointFile, ReloadGivesZeroForValuesTheLineDoesNotGive) {
    Write("waypoints.txt", "FIELD 46.5 7.25 A 420 46.495 7.24 46.505 7.26\n");
    ASSERT_TRUE(LoadWaypoints());
    Write("waypoints.txt", "FIELD 46.5 7.25 A\n");
    ASSERT_TRUE(LoadWaypoints());
    ASSERT_EQ(WaypointTable.count, 1);
    EXPECT_EQ(WaypointTable.elevation[0], 0.0f);
    EXPECT_EQ(WaypointTable.runwayLat1[0], 0.0f);
}

TEST_F(WaypointFile, RunwaysAreHeldForTheFirstHundredIndicesOnly) {
    std::string file = "FIELD0 46.5 7.25 A 420 46.495 7.24 46.505 7.26\n";
    for (int i = 1; i < 100; ++i) {
        file += "P" + std::to_string(i) + " 1 2 E\n";
    }
    file += "FIELD100 47.5 8.25 A 510 47.495 8.24 47.505 8.26\n";
    Write("waypoints.txt", file);
    ASSERT_TRUE(LoadWaypoints());
    ASSERT_EQ(WaypointTable.count, 101);
    EXPECT_EQ(WaypointTable.kind[100], 1);
    EXPECT_FLOAT_EQ(WaypointTable.elevation[100], 510.0f);
    // Nothing of the second runway lands in another entry's runway.
    EXPECT_FLOAT_EQ(WaypointTable.runwayLat1[0], 46.495f);
    EXPECT_FLOAT_EQ(WaypointTable.runwayLon1[0], 7.24f);
    EXPECT_FLOAT_EQ(WaypointTable.runwayLat2[0], 46.505f);
    EXPECT_FLOAT_EQ(WaypointTable.runwayLon2[0], 7.26f);
    EXPECT_EQ(WaypointTable.runwayLat1[99], 0.0f);
}

TEST_F(WaypointFile, LinesBeyondTheCapacityArePassedOver) {
    std::string file;
    for (int i = 0; i < MaxWaypoints + 5; ++i) {
        file += "P" + std::to_string(i) + " 1 2 E\n";
    }
    Write("waypoints.txt", file);
    ASSERT_TRUE(LoadWaypoints());
    EXPECT_EQ(WaypointTable.count, MaxWaypoints);
    EXPECT_EQ(std::wstring(WaypointTable.name[MaxWaypoints - 1]), L"P999");
}

TEST_F(WaypointFile, RestOfALineLongerThanTheBufferIsPassedOver) {
    // Under the line buffer's 399 characters the rest of the line would come
    // back as a line of its own, a waypoint named after its text.
    Write("waypoints.txt",
          "PASS 46.7 7.4 R " + std::string(400, 'x') + " NEXT 1 2 E\nMAST 46.6 7.3 O 950\n");
    ASSERT_TRUE(LoadWaypoints());
    ASSERT_EQ(WaypointTable.count, 2);
    EXPECT_EQ(std::wstring(WaypointTable.name[0]), L"PASS");
    EXPECT_EQ(std::wstring(WaypointTable.name[1]), L"MAST");

    // A line of exactly 399 characters and its line feed.
    Write("waypoints.txt", "PASS 1 2 E" + std::string(389, ' ') + "\nMAST 1 2 O\n");
    ASSERT_TRUE(LoadWaypoints());
    ASSERT_EQ(WaypointTable.count, 2);
    EXPECT_EQ(std::wstring(WaypointTable.name[1]), L"MAST");
}

} // namespace
