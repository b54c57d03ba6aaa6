// OurAirports' airports.csv and navaids.csv as waypoints, through the
// program's command line and read back through the system's loader.
#include "data_tool_fixture.h"

#include "navdb/waypoint_file.h"

#include <cwchar>

namespace {

// Each test runs the tool on the fixture files and then reads the written waypoints back with
// LoadWaypoints, so it checks the output as the system sees it.
class AirportImport : public DataToolDirectory {
  protected:
    // This always passes --runways, so the test of its absence has to build its own command line.
    ProgramOutput Import(const std::string& extra) {
        return RunDataTool("import-airports " + FixturePath("airports.csv") + " --runways " +
                           FixturePath("runways.csv") + " --dir " + directory + " " + extra);
    }
    // The table is global and may hold the points of an earlier test, so it is emptied before
    // loading.
    void Load() {
        ResetWaypointTable();
        ASSERT_TRUE(LoadWaypoints());
    }
};

TEST_F(AirportImport, AirportsWithTheirRunwaysAndBeaconsByDefault) {
    const ProgramOutput run = Import("--verbose --navaids " + FixturePath("navaids.csv"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Load();
    // Kind 1 is expected for the airports and 7 for the beacons. The airport LSGK takes the plain
    // name, so the beacon with the same ident becomes LSGK_2.
    const struct {
        const wchar_t* name;
        std::int32_t kind;
        float elevation;
        float runwayLat1; // 0: none
    } rows[] = {
        {L"LSGK", 1, 3307.0f, 46.48533f}, // the longest open runway of LSGK
        {L"LSZB", 1, 1674.0f, 0.0f},      // its runway is not surveyed
        {L"LSQQ", 1, 0.0f, 46.1f},        // no elevation given; runway without length_ft
        {L"SAV", 7, 0.0f, 0.0f},          {L"FRI", 7, 0.0f, 0.0f},
        {L"LSGK_2", 7, 0.0f, 0.0f}, // the locator shares the airport's ident
    };
    for (const auto& row : rows) {
        const int i = IndexOf(row.name);
        // IndexOf gives -1 for an unknown name, so the test must stop here before the index is
        // used on the table.
        ASSERT_GE(i, 0) << Utf8Of(row.name) << "\n" << run.output;
        EXPECT_EQ(WaypointTable.kind[i], row.kind) << Utf8Of(row.name);
        EXPECT_EQ(WaypointTable.elevation[i], row.elevation) << Utf8Of(row.name);
        EXPECT_EQ(WaypointTable.runwayLat1[i], row.runwayLat1) << Utf8Of(row.name);
    }
    // Closed never; heliport and seaplane base not by default; an ILS is no
    // beacon of the list.
    EXPECT_EQ(WaypointTable.count, 6) << run.output;
    EXPECT_EQ(IndexOf(L"CH-0070"), -1);
    EXPECT_EQ(IndexOf(L"BER"), -1);
    EXPECT_NE(run.output.find("6 airports read, 3 of the types small_airport, medium_airport, "
                              "large_airport (1 closed, 2 of other types left out)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("4 navaids read, 3 radio beacons (1 of other types or without "
                              "position left out)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("LSQQ: no elevation in the file, written as 0 ft"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("navaids.csv line 4: \"LSGK\" named LSGK_2"), std::string::npos)
        << run.output;
}

TEST_F(AirportImport, TypesChooseHeliportsAndSeaplaneBasesButNeverClosed) {
    const ProgramOutput run = Import("--types small_airport,heliport,seaplane_base");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Load();
    EXPECT_GE(IndexOf(L"CH-0050"), 0);
    EXPECT_GE(IndexOf(L"CH-0060"), 0);
    EXPECT_GE(IndexOf(L"LSGK"), 0);
    EXPECT_EQ(IndexOf(L"LSZB"), -1); // medium_airport not named
    // The four are LSGK, LSQQ, CH-0050 and CH-0060.
    EXPECT_EQ(WaypointTable.count, 4);

    // A closed airport cannot be asked for even by name. A type given twice and an empty entry
    // after a trailing comma are refused as well, with exit code 2.
    const struct {
        const char* arguments;
        const char* message;
    } refused[] = {
        {"--types closed", "--types: a list of"},
        {"--types heliport,heliport", "--types: a list of"},
        {"--types small_airport,", "--types: a list of"},
    };
    for (const auto& row : refused) {
        const ProgramOutput wrong = Import(row.arguments);
        EXPECT_EQ(wrong.exitCode, 2) << row.arguments;
        EXPECT_NE(wrong.output.find(row.message), std::string::npos) << wrong.output;
    }
    const ProgramOutput noRunways =
        RunDataTool("import-airports " + FixturePath("airports.csv") + " --dir " + directory);
    EXPECT_EQ(noRunways.exitCode, 2);
    EXPECT_NE(noRunways.output.find("import-airports needs --runways"), std::string::npos)
        << noRunways.output;
}

// The filter works before names are given out: with the airports gone, the beacon keeps LSGK
// without a suffix.
TEST_F(AirportImport, KindsKeepOnlyTheGroupsNamed) {
    const ProgramOutput run =
        Import("--navaids " + FixturePath("navaids.csv") + " --kinds navaids");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Load();
    EXPECT_EQ(WaypointTable.count, 3) << run.output;
    EXPECT_GE(IndexOf(L"SAV"), 0);
    EXPECT_GE(IndexOf(L"LSGK"), 0); // the locator, its name free now
    // The kind tells the beacon from the airport, which would have 1 under the same name.
    EXPECT_EQ(WaypointTable.kind[IndexOf(L"LSGK")], 7);
    EXPECT_NE(run.output.find("3 waypoints left out by --kinds (landable)"), std::string::npos)
        << run.output;

    // An unknown group, a repeated group and an empty list are refused with the same message,
    // which names the valid groups.
    for (const char* wrong : {"--kinds landable,bogus", "--kinds navaids,navaids", "--kinds ''"}) {
        const ProgramOutput refused = Import(wrong);
        EXPECT_EQ(refused.exitCode, 2) << wrong;
        EXPECT_NE(refused.output.find("--kinds: a list of landable, turnpoints, navaids"),
                  std::string::npos)
            << refused.output;
    }
}

} // namespace
