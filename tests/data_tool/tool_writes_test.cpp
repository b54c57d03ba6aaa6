// How tarnwheel-data writes: whole or not at all, through a temporary file
// that a link planted beside the data file cannot redirect, keeping the mode
// of the file it replaces; an export never replaces the directory's own
// files, whatever name it is given.
#include "data_tool_fixture.h"

#include "flight_export.h"
#include "waypoint_import.h"

#include <filesystem>

#include <sys/stat.h>

namespace {

class ToolWrites : public DataToolDirectory {
  protected:
    mode_t ModeOf(const std::string& name) const {
        struct stat status {};
        stat(PathOf(name).c_str(), &status);
        return status.st_mode & 0777;
    }
    // The names in the directory.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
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

} // namespace
