// The command line that the three programs share: -h and --help after
// every subcommand, --name=value, -- before an argument that starts with a
// dash, - for standard input or output, the nearest option for a slip; and
// an import's dry run, which leaves the directory as it was.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Passed to every command run in this file, so none of them can lean on the display of the machine
// that runs the tests.
const std::vector<std::pair<std::string, std::string>> WithoutDisplay = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};

// One airspace with four corners; the case that imports it from standard input expects "1 airspace
// read".
const char* const OpenAir = "AC D\nAN TEST ZONE\nAL GND\nAH 4500ft\n"
                            "DP 46:30:00 N 007:15:00 E\nDP 46:35:00 N 007:15:00 E\n"
                            "DP 46:35:00 N 007:25:00 E\nDP 46:30:00 N 007:25:00 E\n";
// Two data rows under the header, hence the "2 waypoints read" expected below.
const char* const Cup = "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
                        "\"Alpha\",\"ALPHA\",CH,4630.000N,00715.000E,500.0m,1,,,,\n"
                        "\"Bravo\",\"BRAVO\",CH,4635.000N,00725.000E,600.0m,1,,,,\n";
const char* const Nmea = "$GPGGA,120000,4630.000,N,00715.000,E,1,08,1.0,500.0,M,48.0,M,,*47\r\n";

// The case tables fill this by position, so a new or moved field means changing every row.
struct GrammarCase {
    std::string name;
    std::string program;
    // "@" in an argument stands for the program directory.
    std::vector<std::string> arguments;
    std::string input; // a file of the directory given as standard input; empty: none
    int exitCode;
    // Empty checks nothing, unlike an empty errHas, which demands silence.
    std::string outStart; // what standard output begins with
    std::string errHas;   // a text standard error holds; empty: it is empty
};

// GoogleTest finds this by argument type and prints the name; without it a failure would show the
// case as raw bytes.
void PrintTo(const GrammarCase& c, std::ostream* out) {
    *out << c.name;
}

class OptionGrammarTest : public ::testing::TestWithParam<GrammarCase> {};

// Each case gets a fresh directory with the same three input files, so no case sees what another
// wrote.
TEST_P(OptionGrammarTest, ReadsTheCommandLineAlike) {
    const GrammarCase& c = GetParam();
    const ProgramDirectory directory;
    directory.Write("air.txt", OpenAir);
    directory.Write("wp.cup", Cup);
    directory.Write("one.nmea", Nmea);
    std::vector<std::string> arguments{c.program};
    // A copy, because the case is const. Only the first "@" is replaced, and the path brings its
    // own final slash: with /tmp/x/, "--dir=@nowhere" becomes "--dir=/tmp/x/nowhere".
    for (std::string argument : c.arguments) {
        const std::size_t at = argument.find('@');
        if (at != std::string::npos) {
            argument.replace(at, 1, directory.Path());
        }
        arguments.push_back(argument);
    }
    // A case without input reads /dev/null, so a program that turns to standard input meets its
    // end at once and can't wait on the terminal of the test run.
    const CommandOutput output = RunCommand(
        arguments, WithoutDisplay, c.input.empty() ? "/dev/null" : directory.Path() + c.input);
    EXPECT_EQ(output.signal, 0) << output.err;
    EXPECT_EQ(output.exitCode, c.exitCode) << output.err;
    // substr stops at the end of a shorter output, so too little text fails the comparison and
    // throws nothing.
    EXPECT_EQ(output.out.substr(0, c.outStart.size()), c.outStart) << output.out;
    if (c.errHas.empty()) {
        EXPECT_EQ(output.err, "");
    } else {
        EXPECT_NE(output.err.find(c.errHas), std::string::npos) << output.err;
    }
}

std::vector<GrammarCase> GrammarCases() {
    std::vector<GrammarCase> cases;
    // Help after every subcommand, even after other arguments, on standard
    // output and without a display.
    const struct {
        std::string program;
        std::string usage;
        std::vector<std::string> subcommands;
    } programs[] = {
        {TARNWHEEL_EXECUTABLE, "Usage: tarnwheel ", {""}},
        {GPS_TOOL_EXECUTABLE, "Usage: tarnwheel-gps ", {"fly", "replay", "render", "bridge"}},
        {DATA_TOOL_EXECUTABLE,
         "Usage: tarnwheel-data ",
         {"init", "import-cup", "import-airports", "import-openair", "check", "export", "map"}},
    };
    // Makes 24 cases: 1 + 4 + 7 subcommands, each with -h and with --help. The empty subcommand
    // stands for the main program, which has none.
    for (const auto& program : programs) {
        const std::string base = fs::path(program.program).filename().string();
        for (const std::string& subcommand : program.subcommands) {
            for (const char* help : {"-h", "--help"}) {
                std::vector<std::string> arguments;
                if (!subcommand.empty()) {
                    // The stray argument names no existing file and comes before the help option;
                    // help must still win, with exit code 0 and nothing on standard error.
                    arguments = {subcommand, "@extra"};
                }
                arguments.push_back(help);
                std::string name = base + "_" + subcommand + "_" + help;
                // GoogleTest takes only letters, digits and underscores in a test name:
                // "tarnwheel-gps_fly_--help" becomes "tarnwheel_gps_fly___help". The cast is
                // needed because isalnum is undefined for negative char values.
                for (char& c : name) {
                    c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                }
                cases.push_back({name, program.program, arguments, "", 0, program.usage, ""});
            }
        }
    }
    const std::string T = TARNWHEEL_EXECUTABLE;
    const std::string G = GPS_TOOL_EXECUTABLE;
    const std::string D = DATA_TOOL_EXECUTABLE;
    // Some refusals are the proof themselves: "-wp.cup" after "--" must fail as a file that cannot
    // be read, which shows it was not taken for an option. Names must be unique here and among the
    // help cases, as GoogleTest rejects duplicates.
    const std::vector<GrammarCase> more = {
        // --name=value
        {"ProgramDirEquals", T, {"--dir=@nowhere"}, "", 2, "", "nowhere: no such directory"},
        {"GpsValueEquals",
         G,
         {"fly", "--route=B1.txt", "--speed=10"},
         "",
         2,
         "",
         "bad value for --speed: 10"},
        {"RenderValueEquals",
         G,
         {"render", "--out=@frames"},
         "",
         2,
         "",
         "render needs the NMEA file"},
        {"DataValueEquals", D, {"check", "--dir=@"}, "", 0, "", ""},
        {"DataCenterEquals",
         D,
         {"import-openair", "@air.txt", "--dir=@", "--center=46.5,7.3"},
         "",
         0,
         "",
         ""},
        {"NoValueTakesNone",
         G,
         {"replay", "@one.nmea", "--quiet=yes"},
         "",
         2,
         "",
         "--quiet takes no value"},
        // --: what follows is an argument, whatever it looks like
        {"ProgramEndOfOptions", T, {"--", "--zoom"}, "", 2, "", "unexpected argument --zoom"},
        {"GpsEndOfOptions", G, {"replay", "--", "-h"}, "", 2, "", "-h: cannot be read"},
        {"DataEndOfOptions", D, {"check", "--", "@"}, "", 0, "", ""},
        {"DataImportEndOfOptions",
         D,
         {"import-cup", "--dir", "@", "--", "-wp.cup"},
         "",
         2,
         "",
         "-wp.cup: cannot be read"},
        // -: standard input or output
        {"ReplayStandardInput",
         G,
         {"replay", "-", "--time-scale=100"},
         "one.nmea",
         0,
         "time scale 100",
         ""},
        {"BridgeStandardInput", G, {"bridge", "--input=-"}, "one.nmea", 0, "receiver on ", ""},
        {"OpenAirStandardInput",
         D,
         {"import-openair", "-", "--dir", "@", "--centre=46.5,7.3"},
         "air.txt",
         0,
         "-: 1 airspace read",
         ""},
        {"CupStandardInputDirectoryAfter",
         D,
         {"import-cup", "-", "@"},
         "wp.cup",
         0,
         "-: 2 waypoints read",
         ""},
        {"ExportStandardOutput",
         D,
         {"export", "@", "--waypoints", "-"},
         "",
         0,
         "<?xml version=\"1.0\"",
         "-: 0 waypoints"},
        // a slip: the nearest known name, one line, exit 2
        {"ProgramSlip",
         T,
         {"--zom=3"},
         "",
         2,
         "",
         "tarnwheel: unknown option --zom; did you mean --zoom?\n"},
        {"GpsSlip",
         G,
         {"fly", "--routte", "B1.txt"},
         "",
         2,
         "",
         "tarnwheel-gps: unknown option --routte; did you mean --route?\n"},
        {"GpsModeSlip", G, {"flyy"}, "", 2, "", "unknown mode flyy; did you mean fly?\n"},
        {"DataSlip",
         D,
         {"import-openair", "@air.txt", "--radus", "3"},
         "",
         2,
         "",
         "tarnwheel-data: unknown option --radus; did you mean --radius?\n"},
        {"DataSubcommandSlip",
         D,
         {"imprt-cup"},
         "",
         2,
         "",
         "unknown subcommand imprt-cup; did you mean import-cup?\n"},
        {"DataOptionOfAnother",
         D,
         {"check", "@", "--png", "x.png"},
         "",
         2,
         "",
         "unknown option --png"},
        {"DirectoryTwice", D, {"check", "@", "--dir", "@"}, "", 2, "", "given twice"},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

// Names each test after its case instead of its index; the outer param is GoogleTest's record,
// which holds the index and the case.
INSTANTIATE_TEST_SUITE_P(Programs, OptionGrammarTest, ::testing::ValuesIn(GrammarCases()),
                         [](const auto& param) { return param.param.name; });

// Every file of the directory, by name, with its contents and time.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        std::ostringstream record;
        // is_regular_file follows links, so the second test is needed to leave linked files out.
        // Links and directories get an empty record: their coming and going shows, but not a
        // change behind them.
        if (entry.is_regular_file() && !entry.is_symlink()) {
            std::ifstream file(entry.path(), std::ios::binary);
            record << file.rdbuf();
            // The time is part of the record, so a file rewritten with the same bytes still
            // differs.
            record << '\n' << entry.last_write_time().time_since_epoch().count();
        }
        files[entry.path().string()] = record.str();
    }
    return files;
}

TEST(DryRun, EveryImportPrintsItsSummaryAndWritesNothing) {
    const std::string fixtures = TARNWHEEL_DATA_FIXTURES;
    const ProgramDirectory directory;
    directory.Write("air.txt", OpenAir);
    directory.Write("wp.cup", Cup);
    const std::string dir = directory.Path();
    // All three import into the same directory, and each one is also run for real, so later ones
    // find the files of those before.
    const std::vector<std::vector<std::string>> imports = {
        {DATA_TOOL_EXECUTABLE, "import-cup", dir + "wp.cup", "--dir", dir},
        {DATA_TOOL_EXECUTABLE, "import-airports", fixtures + "/airports.csv", "--runways",
         fixtures + "/runways.csv", "--dir", dir},
        {DATA_TOOL_EXECUTABLE, "import-openair", dir + "air.txt", "--dir", dir},
    };
    for (const auto& import : imports) {
        // Adds the subcommand, such as import-cup, to each failure message of this round.
        SCOPED_TRACE(import[1]);
        // Taken anew in each round, because the real import of the round before has changed the
        // directory.
        const auto before = Snapshot(dir);
        // The dry run is the real command plus one switch at the end, so a difference between the
        // two runs comes from that switch.
        std::vector<std::string> dry = import;
        dry.push_back("--dry-run");
        const CommandOutput tried = RunCommand(dry, WithoutDisplay);
        EXPECT_EQ(tried.exitCode, 0) << tried.err;
        EXPECT_NE(tried.out.find("dry run: nothing written"), std::string::npos) << tried.out;
        EXPECT_EQ(Snapshot(dir), before);
        // The same import without it writes: the dry run was one.
        const CommandOutput done = RunCommand(import, WithoutDisplay);
        EXPECT_EQ(done.exitCode, 0) << done.err;
        EXPECT_EQ(done.out.find("dry run"), std::string::npos) << done.out;
        // Guards the comparison above: an import that had nothing to write would pass as a dry run
        // without proving anything.
        EXPECT_NE(Snapshot(dir), before);
    }
}

} // namespace
