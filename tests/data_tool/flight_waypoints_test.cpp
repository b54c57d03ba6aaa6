// The waypoints a flight needs: what the routes name is kept whatever the
// distance, the capacity or --kinds; the runway slots go to the airfields
// along the routes; what is left out is counted by reason; and an import
// that breaks a route names it and fails.
#include "data_tool_fixture.h"

#include "navdb/waypoint_file.h"
#include "waypoint_import.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <set>
#include <string>

namespace {

// 1100 airfields AF0 to AF1099 northwards from 46 N 7 E, 0.01 degree apart,
// each with a runway laid along 090; a turn point just east of AF0 and one
// far to the south.
std::string AirfieldsNorthwards() {
    std::string text = "name,code,country,lat,lon,elev,style,rwdir,rwlen\n";
    for (int i = 0; i < 1100; ++i) {
        char line[160];
        const double minutes = i * 0.6;
        std::snprintf(line, sizeof line, "\"AF%d\",,XX,%02d%06.3fN,00700.000E,500m,5,90,800m\n", i,
                      46 + static_cast<int>(minutes / 60.0), std::fmod(minutes, 60.0));
        text += line;
    }
    text += "\"Turn\",TURN1,XX,4600.000N,00703.000E,500m,1,,\n";
    text += "\"Far Turn\",FARTP,XX,3000.000N,00700.000E,500m,1,,\n";
    return text;
}

class FlightWaypoints : public DataToolDirectory {
  protected:
    void SetUp() override {
        DataToolDirectory::SetUp();
        Write("fields.cup", AirfieldsNorthwards());
        Write("B1.txt", "AF0\nAF10\n");     // flown: 46.00 to 46.10 N along 7 E
        Write("B9.txt", "FARTP\nAF1099\n"); // not flown, but its points are named
        options.input = PathOf("fields.cup");
        options.directory = directory;
        options.routes = {"B1.txt"};
    }
    ToolReport Import() {
        const ToolReport report = ImportCup(options);
        ResetWaypointTable();
        LoadWaypoints();
        return report;
    }
    ImportOptions options;
};

TEST_F(FlightWaypoints, RoutePointsStayWhateverTheRadiusOrKinds) {
    // The radius reaches no nearer than the corridor: a narrow one here.
    options.radiusNm = 5.0;
    options.corridorNm = 2.0;
    options.kinds = {"landable"};
    const ToolReport report = Import();
    ASSERT_TRUE(report.ok) << report.error;
    const std::string listed = Listed(report);
    // 5 NM of B1 reach AF18 (0.08 degree beyond AF10); AF1099 lies far beyond,
    // and FARTP is a turn point besides.
    EXPECT_GE(IndexOf(L"AF18"), 0);
    EXPECT_EQ(IndexOf(L"AF19"), -1);
    EXPECT_GE(IndexOf(L"AF1099"), 0);
    EXPECT_GE(IndexOf(L"FARTP"), 0);
    EXPECT_EQ(IndexOf(L"TURN1"), -1);
    EXPECT_EQ(WaypointTable.count, 21) << listed;
    EXPECT_NE(listed.find("route B1.txt: 2 points, 6 NM"), std::string::npos) << listed;
    EXPECT_NE(listed.find("distances measured to the routes"), std::string::npos) << listed;
    EXPECT_NE(listed.find("1080 waypoints left out beyond --radius 5 NM"), std::string::npos)
        << listed;
    EXPECT_NE(listed.find("1 waypoint left out by --kinds (turnpoints)"), std::string::npos)
        << listed;
}

TEST_F(FlightWaypoints, ARouteGivenByItsNameInTheDirectoryIsKeptAndChecked) {
    // R.txt is no B*.txt: given with --route, it is found in the directory
    // and counts as the directory's routes do.
    Write("R.txt", "AF0\nTURN1\nAF10\n");
    options.routes = {"R.txt"};
    options.radiusNm = 5.0;
    options.kinds = {"landable"};
    ToolReport report = Import();
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_GE(IndexOf(L"TURN1"), 0) << Listed(report);
    EXPECT_EQ(Listed(report).find("left out by --kinds"), std::string::npos) << Listed(report);

    // The source drops TURN1: the route is named with its line, and the
    // import fails.
    std::string cup = Read("fields.cup");
    cup.erase(cup.find("\"Turn\""),
              cup.find('\n', cup.find("\"Turn\"")) + 1 - cup.find("\"Turn\""));
    Write("fields.cup", cup);
    report = Import();
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.error, "a route no longer holds after the import");
    ASSERT_EQ(report.warnings.size(), 1u) << Listed(report);
    EXPECT_EQ(report.warnings[0], "R.txt line 2: \"TURN1\" is no longer in waypoints.txt: the "
                                  "route fails with \"Route error\"");
}

TEST_F(FlightWaypoints, PastTheCapacityRoutePointsStayAndRunwaysGoAlongTheRoute) {
    const ToolReport report = Import();
    ASSERT_TRUE(report.ok) << report.error;
    const std::string listed = Listed(report);
    ASSERT_EQ(WaypointTable.count, 1000);
    EXPECT_NE(listed.find("102 waypoints left out farthest from the flight (the program holds "
                          "1000)"),
              std::string::npos)
        << listed;
    // The four route points and the 996 nearest B1: AF1 to AF9, TURN1 and
    // AF11 to AF996.
    EXPECT_GE(IndexOf(L"AF1099"), 0);
    EXPECT_GE(IndexOf(L"FARTP"), 0);
    EXPECT_GE(IndexOf(L"TURN1"), 0);
    EXPECT_GE(IndexOf(L"AF996"), 0);
    EXPECT_EQ(IndexOf(L"AF997"), -1);
    // The 100 runway slots: the airfields along B1 and the nearest to it,
    // AF0 to AF99; AF1099, though a route names it, lies too far.
    for (const wchar_t* name : {L"AF0", L"AF10", L"AF99"}) {
        const int i = IndexOf(name);
        ASSERT_GE(i, 0);
        ASSERT_LT(i, MaxRunways) << Utf8Of(name);
        EXPECT_NE(WaypointTable.runwayLat1[i], 0.0f) << Utf8Of(name);
    }
    EXPECT_GE(IndexOf(L"AF100"), MaxRunways);
    EXPECT_GE(IndexOf(L"AF1099"), MaxRunways);
    EXPECT_NE(listed.find("no runway for 898 airfields beyond the first 100"), std::string::npos)
        << listed;
    EXPECT_TRUE(report.warnings.empty()) << listed; // none of those left out lies near B1
}

TEST_F(FlightWaypoints, TheDirectorysRoutesCountOnAFirstImport) {
    // Neither route's points are in waypoints.txt yet: the import's own
    // points resolve them, so the distances are measured to both.
    options.routes.clear();
    options.radiusNm = 1.0;
    const ToolReport report = Import();
    const std::string listed = Listed(report);
    EXPECT_NE(listed.find("route B1.txt: 2 points"), std::string::npos) << listed;
    EXPECT_NE(listed.find("route B9.txt: 2 points"), std::string::npos) << listed;
    // B9 runs from 30 N up the 7 E meridian to AF1099, past every airfield:
    // all within 1 NM, as many as the program holds; TURN1 lies 2 NM east,
    // beyond the radius but within the corridor, so it is left out for room.
    EXPECT_EQ(WaypointTable.count, 1000);
    EXPECT_EQ(IndexOf(L"TURN1"), -1);
    EXPECT_EQ(listed.find("beyond --radius"), std::string::npos) << listed;
    // Those that did not fit lie along B9: counted and each named in
    // warnings, which no option hides, and the import fails though it
    // writes the file.
    ASSERT_EQ(report.warnings.size(), 103u) << listed;
    EXPECT_EQ(report.warnings[0],
              "102 waypoints within 20 NM of the route left out, the program holds 1000");
    // Each one named by its line and its name, none of them written.
    std::set<std::string> named;
    for (std::size_t k = 1; k < report.warnings.size(); ++k) {
        const std::string& warning = report.warnings[k];
        const std::size_t quote = warning.find('"');
        ASSERT_EQ(warning.rfind("fields.cup line ", 0), 0u) << warning;
        ASSERT_NE(quote, std::string::npos) << warning;
        const std::string name =
            warning.substr(quote + 1, warning.find('"', quote + 1) - quote - 1);
        named.insert(name);
        if (name == "TURN1") {
            EXPECT_EQ(warning, "fields.cup line 1102 \"TURN1\", 2.1 NM from the route: left out, "
                               "the program holds 1000");
            continue;
        }
        EXPECT_EQ(std::stoi(warning.substr(16)), std::stoi(name.substr(2)) + 2) << warning;
        EXPECT_EQ(warning.substr(warning.find('"', quote + 1)),
                  "\", 0 NM from the route: left out, the program holds 1000");
        EXPECT_EQ(IndexOf(std::wstring(name.begin(), name.end()).c_str()), -1) << warning;
    }
    EXPECT_EQ(named.size(), 102u);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.error, "written, but 102 waypoints within 20 NM of the route left out");
    EXPECT_EQ(ExitStatusOf(report), 1);
    // Printed, at most 20 of them by name and the rest counted (TURN1's
    // distance has a decimal point, so its line is of a kind of its own).
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    PrintReport(report, ReportDetail::Quiet, stdout, err);
    std::fclose(err);
    const std::string printed(text, size);
    std::free(text);
    EXPECT_NE(printed.find("warning: ... and 81 more like this\n"), std::string::npos) << printed;
}

TEST_F(FlightWaypoints, YourRunwayKeepsItsSlotWhateverSpacesLead) {
    // The program skips the spaces before a name: this runway is drawn, and
    // the 1100 airfields with runways must leave it a slot.
    Write("waypoints.txt",
          "   MYFIELD 46.50000 7.10000 A 1000 46.49000 7.09000 46.51000 7.11000\n");
    const ToolReport report = Import();
    ASSERT_TRUE(report.ok) << report.error;
    const int mine = IndexOf(L"MYFIELD");
    ASSERT_GE(mine, 0);
    ASSERT_LT(mine, MaxRunways) << Listed(report);
    EXPECT_EQ(WaypointTable.runwayLat1[mine], 46.49f);
    EXPECT_NE(Listed(report).find("(1 your own; 997 airfields: 0 with surveyed runway ends, 99 "
                                  "with laid ends, 898 without runway)"),
              std::string::npos)
        << Listed(report);
}

TEST_F(FlightWaypoints, AnImportThatBreaksARouteNamesItsFileAndLineAndFails) {
    std::filesystem::remove(PathOf("B1.txt"));
    std::filesystem::remove(PathOf("B9.txt"));
    std::filesystem::copy_file(FixturePath("alps.cup"), PathOf("alps.cup"));
    ASSERT_EQ(RunDataTool("import-cup " + PathOf("alps.cup") + " --dir " + directory).exitCode, 0);
    Write("B2.txt", "# over the pass\nLSGK\nSAV\n  Pass,_Jaun\nLSTZ\n");
    // The source drops LSTZ and moves SAV 0.1 degree north.
    std::string cup = Read("alps.cup");
    cup.erase(cup.find("\"Zweisimmen\""),
              cup.find('\n', cup.find("\"Zweisimmen\"")) + 1 - cup.find("\"Zweisimmen\""));
    cup.replace(cup.find("4629.500N"), 9, "4635.500N");
    Write("alps.cup", cup);
    const ProgramOutput run =
        RunDataTool("import-cup " + PathOf("alps.cup") + " --dir " + directory);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("B2.txt line 3: \"SAV\" now names a point 6 NM from the one it "
                              "named"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("B2.txt line 5: \"LSTZ\" is no longer in waypoints.txt"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Pass,_Jaun\" "), std::string::npos) << run.output;
    // What the source holds now is written all the same.
    ResetWaypointTable();
    ASSERT_TRUE(LoadWaypoints());
    EXPECT_EQ(IndexOf(L"LSTZ"), -1);
}

TEST_F(FlightWaypoints, ARunwaySlotFollowsTheFlightAcrossSources) {
    std::filesystem::remove(PathOf("B1.txt"));
    std::filesystem::remove(PathOf("B9.txt"));
    // 100 airfields around 46 N 7 E fill the slots; XFIELD, a degree north,
    // is written without its runway.
    std::string national = "name,code,country,lat,lon,elev,style,rwdir,rwlen\n";
    for (int i = 0; i < 100; ++i) {
        char line[120];
        std::snprintf(line, sizeof line, "\"N%d\",,XX,4600.%03dN,00700.000E,500m,5,90,800m\n", i,
                      i * 6);
        national += line;
    }
    national += "\"X Field\",XFIELD,XX,4700.000N,00700.000E,500m,5,90,800m\n";
    Write("national.cup", national);
    Write("club.cup", "name,code,country,lat,lon,elev,style\n"
                      "\"Club Turn\",CLUBTP,XX,4703.000N,00700.000E,500m,1\n");
    options.routes.clear();
    options.input = PathOf("national.cup");
    options.centre = GeoPoint{46.0, 7.0};
    ASSERT_TRUE(Import().ok);
    ASSERT_GE(IndexOf(L"XFIELD"), MaxRunways);

    // The club's file, for a route from XFIELD: XFIELD takes a slot from
    // the national file's farthest airfield.
    Write("B1.txt", "XFIELD\nCLUBTP\n");
    options.input = PathOf("club.cup");
    const ToolReport report = Import();
    ASSERT_TRUE(report.ok) << report.error;
    const int x = IndexOf(L"XFIELD");
    ASSERT_GE(x, 0);
    ASSERT_LT(x, MaxRunways) << Listed(report);
    EXPECT_NE(WaypointTable.runwayLat1[x], 0.0f);
    EXPECT_GE(IndexOf(L"N0"), MaxRunways);
}

} // namespace
