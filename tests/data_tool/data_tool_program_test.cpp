// The tarnwheel-data program itself: its command line and init.
#include "data_tool_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

class DataToolProgram : public DataToolDirectory {};

TEST_F(DataToolProgram, HelpVersionAndWrongArguments) {
    const ProgramOutput help = RunDataTool("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* subcommand :
         {"init DIR", "import-cup FILE.cup --dir DIR", "import-openair FILE... --dir DIR",
          "check DIR", "export DIR --gpx OUT.gpx | --igc OUT.igc"}) {
        EXPECT_NE(help.output.find(subcommand), std::string::npos) << subcommand;
    }
    const ProgramOutput version = RunDataTool("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "tarnwheel-data " TARNWHEEL_VERSION "\n");

    const char* const wrong[] = {"",
                                 "fly",
                                 "check",
                                 "check "
                                 "/tmp --bogus",
                                 "import-cup x.cup",
                                 "export /tmp",
                                 "export /tmp --gpx a --igc b",
                                 "export /tmp --gpx a --date 22.12.2026",
                                 "import-openair x --dir /tmp --radius -3"};
    for (const char* arguments : wrong) {
        const ProgramOutput out = RunDataTool(arguments);
        EXPECT_EQ(out.exitCode, 2) << arguments;
        // One line of error.
        EXPECT_EQ(out.output.find('\n'), out.output.size() - 1) << arguments << ": " << out.output;
    }
}

TEST_F(DataToolProgram, InitLaysOutADirectoryAndLinksTheProgram) {
    const std::string flight = PathOf("flight");
    const ProgramOutput out = RunDataTool("init " + flight);
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(out.output.find("Next steps"), std::string::npos);
    char target[4096] = {};
    ASSERT_GT(readlink((flight + "/tarnwheel").c_str(), target, sizeof target - 1), 0);
    const std::string tool = DATA_TOOL_EXECUTABLE;
    EXPECT_EQ(std::string(target), tool.substr(0, tool.rfind('/') + 1) + "tarnwheel");
    std::string port;
    ASSERT_TRUE(ReadWholeFile(flight + "/port.txt", &port));
    EXPECT_NE(port.find("\n6\n"), std::string::npos);
    EXPECT_NE(port.find("\n4800\n"), std::string::npos);

    // A second init changes nothing, not even a file it would write.
    std::ofstream(flight + "/waypoints.txt") << "MINE 46.5 7.25 R\n";
    ASSERT_EQ(unlink((flight + "/zones.txt").c_str()), 0);
    const ProgramOutput again = RunDataTool("init " + flight);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.output.find("changed nothing"), std::string::npos) << again.output;
    std::string waypoints;
    ASSERT_TRUE(ReadWholeFile(flight + "/waypoints.txt", &waypoints));
    EXPECT_EQ(waypoints, "MINE 46.5 7.25 R\n");
    struct stat info {};
    EXPECT_NE(stat((flight + "/zones.txt").c_str(), &info), 0);
}

} // namespace
