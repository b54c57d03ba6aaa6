// What tarnwheel-data prints: a short summary on standard output, the
// details only with --verbose, the warnings and errors on standard error
// whatever the options say.
#include "counted.h"
#include "data_tool_fixture.h"

#include <cerrno>
#include <string>
#include <vector>

#include <pty.h>
#include <unistd.h>

namespace {

struct SplitOutput {
    int exitCode;
    std::string out;
    std::string err;
};

class Report : public DataToolDirectory {
  protected:
    // Runs tarnwheel-data with its standard output and error kept apart.
    SplitOutput Run(const std::string& arguments) {
        const std::string errPath = PathOf("err.log");
        const ProgramOutput run = RunCommand("{ " + std::string(DATA_TOOL_EXECUTABLE) + " " +
                                             arguments + " 2>" + errPath + "; }");
        SplitOutput split{run.exitCode, run.output, Read("err.log")};
        std::filesystem::remove(errPath);
        return split;
    }
    SplitOutput ImportAlps(const std::string& options) {
        return Run("import-cup " + FixturePath("alps.cup") + " --dir " + directory + " " + options);
    }
};

TEST(Counted, NounsAgreeWithTheirNumbers) {
    EXPECT_EQ(Counted(0, "waypoint"), "0 waypoints");
    EXPECT_EQ(Counted(1, "waypoint"), "1 waypoint");
    EXPECT_EQ(Counted(2, "waypoint"), "2 waypoints");
    EXPECT_EQ(Counted(1, "entry", "entries"), "1 entry");
    EXPECT_EQ(Counted(12, "entry", "entries"), "12 entries");
}

// The summary in full: what was read, the centre, what was written, the
// names whose spaces were made _ as one count, and that there is more.
TEST_F(Report, AnImportSaysWhatItDidInAFewLines) {
    const SplitOutput run = ImportAlps("");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, FixturePath("alps.cup") +
                           ": 11 waypoints read\n"
                           "centre 0.14167,0.17333 (the middle of the imported file): distances "
                           "measured from it\n" +
                           PathOf("waypoints.txt") +
                           ": 11 waypoints (0 your own; 4 airfields: 0 with surveyed runway "
                           "ends, 3 with laid ends, 1 without runway)\n"
                           "2 names had their spaces made _\n"
                           "2 more details (--verbose lists them)\n");
    EXPECT_EQ(run.err, "");
}

// --verbose adds each rename that is more than spaces made _, never those.
TEST_F(Report, VerboseListsTheDetailsButNotTheSpacesMadeUnderscores) {
    const SplitOutput run = ImportAlps("--verbose");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("2 names had their spaces made _\n"
                           "  line 4: \"Reichenbach Glider Field\" named Reichenbach_Glider_\n"
                           "  line 12: \"LSGK\" named LSGK_2\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("GRASS_STRIP"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Pass,_Jaun"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("--verbose lists them"), std::string::npos) << run.out;
}

// One rename of spaces is counted in the singular.
TEST_F(Report, OneNameHadItsSpacesMadeUnderscores) {
    Write("one.cup", "name,code,country,lat,lon,elev,style\n"
                     "\"Grass Strip\",GRASS STRIP,CH,4640.000N,00730.000E,2000ft,1\n"
                     "\"Hill\",HILL,CH,4641.000N,00731.000E,2000ft,1\n");
    const SplitOutput run = Run("import-cup " + PathOf("one.cup") + " --dir " + directory);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\n1 name had its spaces made _\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(": 2 waypoints read\n"), std::string::npos) << run.out;
}

// --quiet: nothing when all went well, but a fault found still on
// standard error, with its exit status.
TEST_F(Report, QuietKeepsOnlyWarningsAndErrors) {
    const SplitOutput done = ImportAlps("--quiet");
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(done.err, "");

    Write("B1.txt", "LSGK\nNOWHERE\n");
    const SplitOutput check = Run("check " + directory + " --quiet");
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out, "");
    EXPECT_NE(check.err.find("tarnwheel-data: warning: " + PathOf("B1.txt") +
                             ":2: names \"NOWHERE\", which is not in waypoints.txt"),
              std::string::npos)
        << check.err;
}

// A zone along the route that does not fit is told on standard error even
// with --quiet, and fails the import.
TEST_F(Report, AZoneLeftOutNearTheRouteIsNeverQuiet) {
    Write("waypoints.txt", "START 46.0 7.0 A 1000\nGOAL 46.0 9.0 A 1200\n");
    Write("B1.txt", "START\nGOAL\n");
    Write("air.txt", "AC R\nAN Fine\nAL SFC\nAH FL95\nDP 46:10:00 N 007:30:00 E\n"
                     "DP 46:12:00 N 007:30:00 E\nDP 46:12:00 N 007:33:00 E\n"
                     "AC R\nAN Two Points\nAL SFC\nAH FL95\n"
                     "DP 46:05:00 N 007:30:00 E\nDP 46:05:00 N 007:40:00 E\n");
    for (const char* option : {"--quiet", ""}) {
        const SplitOutput run =
            Run("import-openair " + PathOf("air.txt") + " --dir " + directory + " " + option);
        EXPECT_EQ(run.exitCode, 1) << option;
        EXPECT_NE(run.err.find("tarnwheel-data: warning: " + PathOf("air.txt") +
                               " line 8 \"Two Points\", 5 NM from the route: left out"),
                  std::string::npos)
            << option << "\n"
            << run.err;
        EXPECT_NE(run.err.find("1 zone within 20 NM of the route left out"), std::string::npos)
            << run.err;
    }
}

// The OpenAir import on a terminal shows its progress in place, and clears
// it before the summary; with standard error in a file, no trace of it.
TEST_F(Report, AnImportShowsItsProgressOnATerminalOnly) {
    Write("air.txt", "AC R\nAN Fine\nAL SFC\nAH FL95\nDP 46:10:00 N 007:30:00 E\n"
                     "DP 46:12:00 N 007:30:00 E\nDP 46:12:00 N 007:33:00 E\n");
    const std::vector<std::string> arguments = {DATA_TOOL_EXECUTABLE, "import-openair",
                                                PathOf("air.txt"), "--dir", directory};
    const SplitOutput logged = Run("import-openair " + PathOf("air.txt") + " --dir " + directory);
    ASSERT_EQ(logged.exitCode, 0) << logged.err;
    EXPECT_EQ(logged.err, "");
    EXPECT_EQ(logged.out.find("% done"), std::string::npos) << logged.out;

    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<std::string> copies = arguments;
        std::vector<char*> argv;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            shown.append(buffer, static_cast<std::size_t>(got));
        } else if (!(got < 0 && errno == EINTR)) {
            break; // EIO once the program has ended
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_EQ(shown.rfind("\rmeasuring zones:   0% done, estimating left\r", 0), 0u) << shown;
    const std::size_t laying = shown.find("\rlaying outlines: 100% done, 0 s left");
    const std::size_t summary = shown.find(PathOf("air.txt") + ": 1 airspace read");
    EXPECT_NE(laying, std::string::npos) << shown;
    EXPECT_NE(summary, std::string::npos) << shown;
    EXPECT_LT(laying, summary) << shown;
}

} // namespace
