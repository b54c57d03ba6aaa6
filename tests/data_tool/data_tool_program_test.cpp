// The tarnwheel-data program itself: its command line and init.
#include "data_tool_fixture.h"

#include "directory_init.h"

#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the built tarnwheel-data program through the shell and judges it by its exit code, its
// output and the files it leaves in the fixture's directory. Exit code 0 is success, 1 an init
// that could not be done and 2 a wrong command line. The test of the next steps also calls
// CommandsAsCalled and ShellWord directly, since the printed steps are built of such program names
// and quoted words.
class DataToolProgram : public DataToolDirectory {};

TEST_F(DataToolProgram, HelpVersionAndWrongArguments) {
    const ProgramOutput help = RunDataTool("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* subcommand :
         {"init DIR", "import-cup FILE.cup --dir DIR", "import-openair FILE... --dir DIR",
          "check DIR", "export DIR [--gpx OUT.gpx | --igc OUT.igc]", "map DIR --png OUT.png"}) {
        EXPECT_NE(help.output.find(subcommand), std::string::npos) << subcommand;
    }
    const ProgramOutput version = RunDataTool("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "tarnwheel-data " TARNWHEEL_VERSION "\n");

    // Each entry breaks one rule, among them a missing directory, an export with no output or with
    // two, a date not written year first and a negative radius. The adjacent literals "check " and
    // "/tmp --bogus" join into a single entry.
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
    // readlink writes no terminating zero. The zeroed buffer and the size less one leave one at
    // the end of the text.
    char target[4096] = {};
    ASSERT_GT(readlink((flight + "/tarnwheel").c_str(), target, sizeof target - 1), 0);
    const std::string tool = DATA_TOOL_EXECUTABLE;
    // The link leads to the program beside the tool itself: the tool's path up to and including
    // its last slash, then the name.
    EXPECT_EQ(std::string(target), tool.substr(0, tool.rfind('/') + 1) + "tarnwheel");
    std::string port;
    ASSERT_TRUE(ReadWholeFile(flight + "/port.txt", &port));
    // The line feeds on both sides make this match a whole line, not a digit within a longer
    // number.
    EXPECT_NE(port.find("\n6\n"), std::string::npos);
    EXPECT_NE(port.find("\n4800\n"), std::string::npos);

    // A second init changes nothing, not even a file it would write.
    std::ofstream(flight + "/waypoints.txt") << "MINE 46.5 7.25 R\n";
    // With one file altered and one removed, the second init could do harm in two ways: overwrite
    // the user's waypoints or put zones.txt back.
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

// The next steps name the programs as the tool was called: by its path from
// a build tree, by name from PATH, in words the shell reads back whole.
TEST_F(DataToolProgram, NextStepsNameTheProgramsAsTheToolWasCalled) {
    // The space in the name makes quoting necessary; unquoted, the printed steps would fall apart
    // into two arguments.
    const std::string flight = PathOf("my flight");
    const ProgramOutput out = RunDataTool("init '" + flight + "'");
    ASSERT_EQ(out.exitCode, 0) << out.output;
    const std::string tool = DATA_TOOL_EXECUTABLE;
    const std::string gps = tool.substr(0, tool.rfind('/') + 1) + "tarnwheel-gps";
    for (const std::string& step :
         {tool + " import-cup FILE.cup --dir '" + flight + "'", tool + " check '" + flight + "'",
          tool + " map '" + flight + "' --png", gps + " fly --dir '" + flight + "'",
          "Start: '" + flight + "/tarnwheel'"}) {
        EXPECT_NE(out.output.find(step), std::string::npos) << step << "\n" << out.output;
    }

    // A name called without a slash stays bare for both programs; one called by a path passes its
    // directory on to the other.
    const ToolCommands byName = CommandsAsCalled("tarnwheel-data");
    EXPECT_EQ(byName.data, "tarnwheel-data");
    EXPECT_EQ(byName.gps, "tarnwheel-gps");
    const ToolCommands byPath = CommandsAsCalled("build/bin/tarnwheel-data");
    EXPECT_EQ(byPath.data, "build/bin/tarnwheel-data");
    EXPECT_EQ(byPath.gps, "build/bin/tarnwheel-gps");

    // Plain words stay unquoted. A single quote cannot stand within single quotes, so it closes
    // them, follows escaped and opens them again. The empty text needs its quotes, or the argument
    // would vanish from the command line.
    const std::pair<std::string, std::string> words[] = {
        {"/home/pilot/flight", "/home/pilot/flight"},
        {"my flight", "'my flight'"},
        {"it's", "'it'\\''s'"},
        {"$HOME;rm", "'$HOME;rm'"},
        {"", "''"},
    };
    for (const auto& [text, word] : words) {
        EXPECT_EQ(ShellWord(text), word) << text;
        // The shell reads the word back as the text.
        EXPECT_EQ(RunCommand("printf %s " + word).output, text) << word;
    }
}

// An import rewrites waypoints.txt as the program rewrites its files: a
// private file stays private under the usual umask, and no temporary file
// stays beside it.
TEST_F(DataToolProgram, ImportKeepsTheModeOfTheFileItReplaces) {
    Write("waypoints.txt", "MINE 46.5 7.25 R\n");
    ASSERT_EQ(chmod(PathOf("waypoints.txt").c_str(), 0600), 0);
    Write("in.cup", "name,code,country,lat,lon,elev,style\nSAANEN,,CH,4629.100N,00717.450E,"
                    "1008m,5\n");
    // The tool inherits this umask. A replacement simply created under 022 would be readable by
    // others, which the mode check below would show. The old umask is put back before an assertion
    // can leave the test.
    const mode_t umaskBefore = umask(022);
    const ProgramOutput out = RunDataTool("import-cup " + PathOf("in.cup") + " --dir " + directory);
    umask(umaskBefore);
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(Read("waypoints.txt").find("SAANEN"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(PathOf("waypoints.txt").c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The complete sorted listing, so that a temporary file left behind would appear as one name
    // too many.
    EXPECT_EQ(Names(), (std::vector<std::string>{"in.cup", "sources.txt", "waypoints.txt",
                                                 "waypoints.txt.bak"}));
}

} // namespace
