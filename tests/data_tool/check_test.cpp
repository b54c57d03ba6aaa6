// check: each fault named with its file and line; a clean directory passes.
#include "data_tool_fixture.h"

#include "directory_check.h"

namespace {

// Runs the checker in a directory the tests fill by hand, and shortens its warnings so that
// expectations need not name the temporary path.
class DirectoryCheck : public DataToolDirectory {
  protected:
    // Every finding as "file:line: message".
    std::string Findings(const ToolReport& report) {
        std::string all;
        for (const std::string& line : report.warnings) {
            // Each warning has to begin with the directory and a slash; size() + 1 cuts off both.
            // substr would throw on a warning shorter than that.
            all += line.substr(directory.size() + 1) + "\n";
        }
        return all;
    }
};

TEST_F(DirectoryCheck, NamesEachFaultWithItsFileAndLine) {
    Write("port.txt", "Port\n9\nBaud\n4800\nParity\n0\nBits\n\nStop\n0\n");
    Write("waypoints.txt", "# one fault a line\n"
                           "GOOD 46.5 7.25 R\n"
                           "TWOSEP  46.5 7.25 R\n"
                           "BADNUM 46.5x 7.25 R\n"
                           "RWY3 46.5 7.25 A 420 46.49 7.24 46.51\n"
                           "LOWER 46.5 7.25 a\n"
                           "ABCDEFGHIJKLMNOPQRSTUV 46.5 7.25 R\n"
                           "GOOD 46.6 7.3 R\n"
                           "\tTABBED 46.5 7.25 R\n");
    // 21 characters and 25 vertices of 19 make 496, over the 399 allowed, while 25 vertices are
    // still within the limit. Only the length is at fault.
    std::string longZone = "LONG CTR - - D 0 4500";
    for (int i = 0; i < 25; ++i) {
        longZone += " 46.123456 7.123456"; // 19 characters a vertex
    }
    // The reverse case: 21 characters and 26 vertices of 9 make 255, short enough, but one vertex
    // too many.
    std::string manyVertices = "MANY CTR - - D 0 4500";
    for (int i = 0; i < 26; ++i) {
        manyVertices += " 46.1 7.1";
    }
    Write("zones.txt", "OK CTR - - D 0 4500 46.5 7.2 46.6 7.2 46.6 7.4\n" + longZone + "\n" +
                           manyVertices + "\n" +
                           "TWO  CTR - D 0 4500 46.5 7.2 46.6 7.2 46.6 7.4\n"
                           "LOWER CTR - - d 0 4500 46.5 7.2 46.6 7.2 46.6 7.4\n"
                           " INDENTED CTR - - D 0 4500 46.5 7.2 46.6 7.2 46.6 7.4\n");
    // LOWER is a good route point in spite of its lower-case kind letter: the waypoint counts as
    // present, and the last check of this test relies on that.
    Write("B1.txt", "GOOD\nNOWHERE\nLOWER\n");
    Write("B2.txt", "GOOD\tcomment\nLOWER a comment too long\n");
    // B9.txt is never written, so the stored route path leads to no file.
    Write("status.txt", "Route\n\\nowhere\\B9.txt\nNext wpt\n1\n");

    const ToolReport report = CheckDirectory(directory);
    EXPECT_FALSE(report.ok);
    const std::string findings = Findings(report);
    // Each entry is looked for as a part of the findings, so several stop before the end of the
    // message.
    const char* const expected[] = {
        "waypoints.txt:3: two separators in a row",
        "waypoints.txt:4: latitude \"46.5x\" is not a number",
        "waypoints.txt:5: a runway with fewer than four numbers (3)",
        "waypoints.txt:6: lower-case kind letter \"a\"",
        "waypoints.txt:7: name \"ABCDEFGHIJKLMNOPQRSTUV\" cut to 19 characters",
        "waypoints.txt:8: duplicate name GOOD (first on line 2)",
        "waypoints.txt:9: begins with a tab",
        "zones.txt:2: longer than 399 characters",
        "zones.txt:3: 26 vertices: only the first 25 are loaded",
        "zones.txt:4: two separators in a row",
        "zones.txt:5: class letter \"d\" is not one of",
        "zones.txt:6: begins with a space",
        "port.txt:2: port number 9 is not one of 0 to 8",
        "port.txt:8: data bits reads as 0",
        "B1.txt:2: names \"NOWHERE\", which is not in waypoints.txt",
        "B2.txt:1: a tab does not end a route name",
        "B2.txt:2: longer than 18 characters: \"long\" after the 19th character",
        "status.txt:2: names the route file \\nowhere\\B9.txt, which is missing",
    };
    for (const char* finding : expected) {
        EXPECT_NE(findings.find(finding), std::string::npos) << finding << "\nin\n" << findings;
    }
    // Clean lines are not named.
    EXPECT_EQ(findings.find("waypoints.txt:2:"), std::string::npos) << findings;
    EXPECT_EQ(findings.find("zones.txt:1:"), std::string::npos) << findings;
    EXPECT_EQ(findings.find("B1.txt:1:"), std::string::npos) << findings;
    EXPECT_EQ(findings.find("B1.txt:3:"), std::string::npos) << findings;
}

TEST_F(DirectoryCheck, EntriesBeyondTheCapacities) {
    Write("port.txt", "Port\n6\nBaud\n4800\nParity\n0\nBits\n8\nStop\n0\n");
    std::string waypoints;
    for (int i = 0; i < 1002; ++i) {
        waypoints += "W" + std::to_string(i) + " 46.5 7.25 R\n";
    }
    Write("waypoints.txt", waypoints);
    std::string zones;
    for (int i = 0; i < 201; ++i) {
        zones += "Z" + std::to_string(i) + " CTR - - D 0 4500 46.5 7.2 46.6 7.2 46.6 7.4\n";
    }
    Write("zones.txt", zones);
    const std::string findings = Findings(CheckDirectory(directory));
    EXPECT_NE(findings.find("waypoints.txt:1001: 2 waypoints from this line on are beyond the "
                            "1000"),
              std::string::npos)
        << findings;
    EXPECT_NE(findings.find("zones.txt:201: 1 zone from this line on are beyond the 200"),
              std::string::npos)
        << findings;
}

// Runs the real program from end to end: what init and the two imports write must pass check
// without a finding.
TEST_F(DirectoryCheck, ImportedDataIsClean) {
    const ProgramOutput init = RunDataTool("init " + directory + "/flight");
    ASSERT_EQ(init.exitCode, 0) << init.output;
    const std::string flight = directory + "/flight";
    // ASSERT, since the check at the end means nothing if an import failed.
    ASSERT_EQ(RunDataTool("import-cup " + FixturePath("alps.cup") + " --dir " + flight).exitCode,
              0);
    ASSERT_EQ(RunDataTool("import-openair " + FixturePath("alps-airspace.txt") + " --dir " + flight)
                  .exitCode,
              0);
    // The temporary stream closes at the end of this statement, so the route is complete on disk
    // before check runs. Its three names must be among the imported waypoints.
    std::ofstream(flight + "/B1.txt") << "LSGK\nSAV\nLSTZ\n";
    const ProgramOutput check = RunDataTool("check " + flight);
    EXPECT_EQ(check.exitCode, 0) << check.output;
    // Two of the 13 lines hold no waypoint, hence 11 loaded.
    EXPECT_NE(check.output.find("waypoints.txt: 13 lines, 11 waypoints loaded, clean"),
              std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("B1.txt: 3 route points"), std::string::npos) << check.output;
}

} // namespace
