// How tarnwheel-data writes: whole or not at all, through a temporary file
// that a link planted beside the data file cannot redirect, keeping the mode
// of the file it replaces; an export never replaces the directory's own
// files, whatever name it is given, and a failed one leaves all its files
// as they were.
#include "data_tool_fixture.h"

#include "flight_export.h"
#include "support/nmea_sentence.h"
#include "waypoint_import.h"

#include <filesystem>
#include <regex>

#include <sys/stat.h>

namespace {

class ToolWrites : public DataToolDirectory {
  protected:
    mode_t ModeOf(const std::string& name) const {
        struct stat status {};
        stat(PathOf(name).c_str(), &status);
        return status.st_mode & 0777;
    }
};

TEST_F(ToolWrites, APlantedLinkRedirectsNothingAndTheModeStays) {
    Write("waypoints.txt", "MINE 46.5 7.25 R\n");
    ASSERT_EQ(chmod(PathOf("waypoints.txt").c_str(), 0600), 0);
    Write("victim", "precious\n");
    // Where the tool once wrote its fixed temporary names.
    for (const char* planted : {"waypoints.txt.new", "waypoints.txt.bak.new"}) {
        std::filesystem::create_symlink(PathOf("victim"), PathOf(planted));
    }
    ImportOptions options;
    options.input = FixturePath("alps.cup");
    options.directory = directory;
    const ToolReport report = ImportCup(options);
    ASSERT_TRUE(report.ok) << report.error;

    EXPECT_EQ(Read("victim"), "precious\n");
    EXPECT_EQ(Read("waypoints.txt.bak"), "MINE 46.5 7.25 R\n");
    EXPECT_NE(Read("waypoints.txt").find("LSGK"), std::string::npos);
    // The data file and its backup as private as the pilot's file was.
    EXPECT_EQ(ModeOf("waypoints.txt"), 0600u);
    EXPECT_EQ(ModeOf("waypoints.txt.bak"), 0600u);
    // No temporary file left behind; the import state beside the data.
    EXPECT_EQ(Names(), (std::vector<std::string>{"sources.txt", "victim", "waypoints.txt",
                                                 "waypoints.txt.bak", "waypoints.txt.bak.new",
                                                 "waypoints.txt.new"}));
}

TEST_F(ToolWrites, AnImportWhoseStateCannotBeWrittenLeavesTheDataFileAsItWas) {
    // A link to nowhere where the import state goes: nothing may be written.
    const std::string tool = std::string(DATA_TOOL_EXECUTABLE);
    const struct {
        const char* command;
        const char* dataFile;
    } imports[] = {
        {"import-cup", "waypoints.txt"},
        {"import-openair", "zones.txt"},
    };
    const std::string inputs[] = {FixturePath("alps.cup"), FixturePath("alps-airspace.txt")};
    for (std::size_t k = 0; k < std::size(imports); ++k) {
        const std::string dataFile = imports[k].dataFile;
        Write(dataFile, "MINE 46.5 7.25 R\n");
        std::filesystem::remove(PathOf("sources.txt"));
        std::filesystem::create_symlink(PathOf("gone/sources.txt"), PathOf("sources.txt"));
        const ProgramOutput run =
            RunDataTool(std::string(imports[k].command) + " " + inputs[k] + " --dir " + directory);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("cannot write " + PathOf("sources.txt")), std::string::npos)
            << run.output;
        EXPECT_EQ(Read(dataFile), "MINE 46.5 7.25 R\n") << dataFile;
        // No backup, no temporary file.
        EXPECT_EQ(Names(), (std::vector<std::string>{"sources.txt", dataFile})) << dataFile;
        std::filesystem::remove(PathOf(dataFile));
    }
}

TEST_F(ToolWrites, ExportRefusesTheRecordingUnderAnotherName) {
    Write("raw-data.txt", "$GPGGA,120000,4629.100,N,00715.000,E,1,08,0.9,1000.0,M,,,,*29\r\n");
    const std::string recording = Read("raw-data.txt");
    const std::string elsewhere = PathOf("elsewhere");
    std::filesystem::create_directory(elsewhere);
    std::filesystem::create_symlink(PathOf("raw-data.txt"), elsewhere + "/flight.gpx");
    std::filesystem::create_hard_link(PathOf("raw-data.txt"), elsewhere + "/flight.igc");
    for (const ExportOptions& options :
         {ExportOptions{directory, elsewhere + "/flight.gpx", "", "", {}},
          ExportOptions{directory, "", elsewhere + "/flight.igc", "2026-12-22", {}},
          ExportOptions{directory, directory + "/./raw-data.txt", "", "", {}}}) {
        const ToolReport report = ExportFlights(options);
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(ExitStatusOf(report), 2);
        EXPECT_NE(report.error.find("one of the program directory's own files"), std::string::npos)
            << report.error;
        EXPECT_EQ(Read("raw-data.txt"), recording);
    }
    // A file of its own in the directory is the pilot's to replace.
    const ToolReport own =
        ExportFlights(ExportOptions{directory, PathOf("flight.gpx"), "", "", {}});
    EXPECT_TRUE(own.ok) << own.error;
}

// A recording of flights of two positions each, five minutes apart.
std::string Flights(int count) {
    std::string raw;
    for (int flight = 0; flight < count; ++flight) {
        const int start = 36000 + flight * 300;
        raw += GgaSentence(start, 46.5, 7.25) + GgaSentence(start + 1, 46.5001, 7.25) + "\n";
    }
    return raw;
}

std::string Filled(std::string text, const std::string& directory, const std::string& out) {
    text = std::regex_replace(text, std::regex("\\{DIR\\}"), directory);
    return std::regex_replace(text, std::regex("\\{OUT\\}"), out);
}

// Whatever fails in a run, after some of its files are written, none of
// them is put in place: the pilot's old file stays as it was, no new one
// appears and no temporary file is left. The message and exit status are
// those of the failure.
TEST_F(ToolWrites, AFailedExportLeavesEveryFileAsItWas) {
    struct Case {
        const char* name;
        int flights;                      // recorded; 0: no raw-data.txt
        const char* blocked;              // a directory in out/ where a flight's file goes
        const char* arguments;            // after export {DIR}
        std::vector<std::string> outputs; // in out/; the first holds the pilot's old file
        std::vector<std::string> names;   // in out/ afterwards
        const char* message;
    };
    const Case cases[] = {
        {"the flights after the waypoints",
         0,
         "",
         "--waypoints {OUT}/w.gpx --gpx {OUT}/f.gpx",
         {"w.gpx", "f.gpx"},
         {"w.gpx"},
         "cannot read {DIR}/raw-data.txt: no flight recorded there"},
        {"the zones after the waypoints",
         0,
         "",
         "--waypoints {OUT}/w.gpx --zones {OUT}/none/z.kml",
         {"w.gpx", "none/z.kml"},
         {"w.gpx"},
         "cannot write {OUT}/none/z.kml: No such file or directory"},
        {"the second flight after the first",
         2,
         "f-2.igc",
         "--igc {OUT}/f.igc",
         {"f.igc"},
         {"f-2.igc", "f.igc"},
         "cannot write {OUT}/f-2.igc: Is a directory"},
        {"a later flight after the waypoints, zones and first flights",
         4,
         "f-3.igc",
         "--waypoints {OUT}/w.gpx --zones {OUT}/z.kml --igc {OUT}/f.igc",
         {"w.gpx", "z.kml", "f.igc", "f-2.igc"},
         {"f-3.igc", "w.gpx"},
         "cannot write {OUT}/f-3.igc: Is a directory"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(PathOf("out"));
        std::filesystem::remove(PathOf("raw-data.txt"));
        std::filesystem::create_directory(PathOf("out"));
        if (row.flights > 0) {
            Write("raw-data.txt", Flights(row.flights));
            std::filesystem::create_directory(PathOf("out/") + row.blocked);
        }
        Write("out/" + row.outputs[0], "the pilot's own\n");

        const ProgramOutput out = RunDataTool("export " + directory + " " +
                                              Filled(row.arguments, directory, PathOf("out")));
        EXPECT_EQ(out.exitCode, 1) << out.output;
        EXPECT_NE(
            out.output.find("tarnwheel-data: " + Filled(row.message, directory, PathOf("out"))),
            std::string::npos)
            << out.output;
        EXPECT_EQ(Read("out/" + row.outputs[0]), "the pilot's own\n");
        for (std::size_t k = 1; k < row.outputs.size(); ++k) {
            EXPECT_FALSE(std::filesystem::is_regular_file(PathOf("out/" + row.outputs[k])))
                << row.outputs[k];
        }
        EXPECT_EQ(Names("out"), row.names);
    }
}

// A write that fails midway (the second flight's file past the size limit)
// fails the run, and the first flight's file is not put in place either.
TEST_F(ToolWrites, AWriteThatFailsMidwayPutsNothingInPlace) {
    std::string raw = GgaSentence(36000, 46.5, 7.25) + "\n";
    for (int second = 0; second < 100; ++second) {
        raw += GgaSentence(36600 + second, 46.5, 7.25) + "\n";
    }
    Write("raw-data.txt", raw);
    std::filesystem::create_directory(PathOf("out"));
    // 1024 bytes: the first file fits, the second does not; the signal
    // ignored, the write past the limit fails (EFBIG).
    const ProgramOutput out =
        RunCommand("trap '' XFSZ && ulimit -f 2 && " + std::string(DATA_TOOL_EXECUTABLE) +
                   " export " + directory + " --igc " + PathOf("out/f.igc"));
    EXPECT_EQ(out.exitCode, 1) << out.output;
    EXPECT_NE(out.output.find("tarnwheel-data: cannot write " + PathOf("out/f-2.igc") +
                              ": File too large"),
              std::string::npos)
        << out.output;
    EXPECT_EQ(Names("out"), std::vector<std::string>{});
}

// A run that succeeds puts all its files in place, however many: each
// holds a descriptor until the commit, past a low soft limit of open files.
TEST_F(ToolWrites, ASuccessfulExportPutsEveryFileInPlacePastTheOpenFileLimit) {
    Write("raw-data.txt", Flights(40));
    std::filesystem::create_directory(PathOf("out"));
    Write("out/f.igc", "the pilot's old flight\n");
    const ProgramOutput out =
        RunCommand("ulimit -Sn 24 && " + std::string(DATA_TOOL_EXECUTABLE) + " export " +
                   directory + " --waypoints " + PathOf("out/w.gpx") + " --zones " +
                   PathOf("out/z.kml") + " --igc " + PathOf("out/f.igc"));
    ASSERT_EQ(out.exitCode, 0) << out.output;
    std::vector<std::string> names{"w.gpx", "z.kml", "f.igc"};
    for (int flight = 2; flight <= 40; ++flight) {
        names.push_back("f-" + std::to_string(flight) + ".igc");
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names("out"), names);
    EXPECT_EQ(Read("out/f.igc").rfind("AXTW", 0), 0u);
    EXPECT_NE(Read("out/f.igc").find("\r\nB100000"), std::string::npos);
    EXPECT_NE(Read("out/f-40.igc").find("\r\nB131500"), std::string::npos);
    EXPECT_NE(Read("out/w.gpx").find("<gpx"), std::string::npos);
    EXPECT_NE(Read("out/z.kml").find("<kml"), std::string::npos);
}

} // namespace
