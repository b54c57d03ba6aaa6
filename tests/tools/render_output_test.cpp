// Where tarnwheel-gps render puts a rendering: never into a program
// directory or a folder holding its files; and a flight of any length ends
// as a whole GIF and MP4, or as a failure that says so and leaves no
// partial GIF under its name.
#include "render_program.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int Nine = 9 * 3600;

// A receiver log of one GGA second every 4 seconds: a cycle each.
std::string StandingFlight(int cycles) {
    std::string text;
    for (int i = 0; i < cycles; ++i) {
        text += Burst((Nine + i * 4) % 86400);
    }
    return text;
}

struct RefusedCase {
    const char* name;
    // Files laid into the output folder (a path relative to the program
    // directory; "." is the directory itself) before rendering.
    const char* out;
    std::vector<const char*> files;
    const char* recording; // relative to the program directory
    const char* message;
};

class RenderRefuses : public RenderProgram, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RenderRefuses, AndLeavesEveryFileAsItWas) {
    const RefusedCase& param = GetParam();
    const std::string directory = backend.ProgramDir();
    fs::create_directories(directory + param.out);
    std::vector<std::pair<std::string, std::string>> before;
    for (const char* file : param.files) {
        const std::string name = std::string(param.out) + "/" + file;
        backend.WriteProgramFile(name, std::string("the pilot's ") + file + "\n");
    }
    backend.WriteProgramFile("flight.log", StandingFlight(3));
    if (std::string(param.recording) != "flight.log") {
        backend.WriteProgramFile(param.recording, StandingFlight(3));
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        if (entry.is_regular_file()) {
            before.emplace_back(entry.path().string(),
                                backend.ReadProgramFile(fs::relative(entry.path(), directory)));
        }
    }
    EXPECT_EQ(
        Render({directory + param.recording, "--dir", directory, "--out", directory + param.out}),
        1)
        << output;
    EXPECT_NE(errors.find(param.message), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    for (const auto& [path, contents] : before) {
        if (path.find("render.") == std::string::npos) {
            EXPECT_EQ(backend.ReadProgramFile(fs::relative(path, directory)), contents) << path;
        }
    }
    EXPECT_FALSE(fs::exists(directory + param.out + "/frame-0001.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RenderRefuses,
    testing::Values(
        // render fd/raw-data.txt --dir fd --out fd
        RefusedCase{"TheProgramDirectory",
                    ".",
                    {"logbook.txt", "raw-data.txt"},
                    "raw-data.txt",
                    "is the program directory"},
        RefusedCase{"AnotherProgramDirectory",
                    "other",
                    {"port.txt", "waypoints.txt"},
                    "flight.log",
                    ", a file of a program directory; give a folder of its own"},
        RefusedCase{
            "AFolderWithALogbook", "other", {"logbook.txt"}, "flight.log", "holds logbook.txt"},
        RefusedCase{"AFolderWithARoute", "other", {"B1.txt"}, "flight.log", "holds B1.txt"},
        // An earlier rendering's folder, but the recording is its raw data.
        RefusedCase{"TheRecordingsOwnFolder",
                    "frames",
                    {"render.txt", "logbook.txt"},
                    "frames/raw-data.txt",
                    "would replace the recording"}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

// A folder rendered into before takes the next rendering, whose files
// replace the earlier ones.
TEST_F(RenderProgram, RendersAgainIntoAnEarlierRenderingsFolder) {
    const std::string directory = backend.ProgramDir();
    backend.WriteProgramFile("flight.log", StandingFlight(5));
    const std::string out = directory + "frames";
    ASSERT_EQ(
        Render({directory + "flight.log", "--dir", directory, "--out", out, "--no-animation"}), 0)
        << output;
    backend.WriteProgramFile("flight.log", StandingFlight(2));
    ASSERT_EQ(
        Render({directory + "flight.log", "--dir", directory, "--out", out, "--no-animation"}), 0)
        << output;
    EXPECT_TRUE(fs::exists(out + "/frame-0002.png"));
    EXPECT_FALSE(fs::exists(out + "/frame-0003.png"));
    EXPECT_EQ(backend.ReadProgramFile("frames/render.txt").rfind("2 frames", 0), 0u);
}

// Three thousand cycles (three hours and twenty minutes of flight): every
// frame in the GIF and the video.
TEST_F(RenderProgram, ALongFlightRendersWhole) {
    constexpr int Cycles = 3000;
    const std::string directory = backend.ProgramDir();
    backend.WriteProgramFile("flight.log", StandingFlight(Cycles));
    const std::string out = directory + "frames";
    ASSERT_EQ(Render({directory + "flight.log", "--dir", directory, "--out", out}), 0) << output;
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(fs::exists(out + "/frame-3000.png"));
    QImageReader gif(QString::fromStdString(out + "/flight.gif"), "gif");
    EXPECT_EQ(gif.imageCount(), Cycles);
    int frames = 0;
    while (gif.canRead() && !gif.read().isNull()) {
        ++frames;
    }
    EXPECT_EQ(frames, Cycles);
    if (output.find("ffmpeg is not installed") == std::string::npos) {
        EXPECT_GT(fs::file_size(out + "/flight.mp4"), 0u);
    }
}

// A GIF that cannot be written whole (here a file size limit, as a full
// disk): a non-zero exit, one line saying so, and no flight.gif.
TEST_F(RenderProgram, AGifThatCannotBeMadeIsAFailure) {
    const std::string directory = backend.ProgramDir();
    backend.WriteProgramFile("flight.log", StandingFlight(400));
    const std::string out = directory + "frames";
    fileSizeLimit = 200000;
    EXPECT_EQ(Render({directory + "flight.log", "--dir", directory, "--out", out}), 1) << output;
    EXPECT_EQ(errors.rfind("tarnwheel-gps render: no GIF made: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n') -
                  (errors.find("no video made") != std::string::npos ? 1 : 0),
              1)
        << errors;
    EXPECT_TRUE(fs::exists(out + "/frame-0400.png"));
    EXPECT_FALSE(fs::exists(out + "/flight.gif"));
    for (const auto& entry : fs::directory_iterator(out)) {
        EXPECT_NE(entry.path().filename().string().rfind(".flight.gif", 0), 0u) << entry.path();
    }
}

} // namespace

// A video ffmpeg cannot write (its temporary name taken by a folder): a
// non-zero exit and one line, no flight.mp4, and the earlier rendering's
// video gone with its frames rather than left beside the new ones.
TEST_F(RenderProgram, AVideoThatCannotBeMadeIsAFailure) {
    const std::string directory = backend.ProgramDir();
    backend.WriteProgramFile("flight.log", StandingFlight(5));
    const std::string out = directory + "frames";
    fs::create_directories(out + "/.flight.mp4.partial/taken");
    backend.WriteProgramFile("frames/render.txt", "5 frames\n");
    backend.WriteProgramFile("frames/flight.mp4", "an earlier flight's video");
    const int status = Render({directory + "flight.log", "--dir", directory, "--out", out});
    if (output.find("ffmpeg is not installed") != std::string::npos) {
        GTEST_SKIP() << "no ffmpeg";
    }
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(errors.find("tarnwheel-gps render: no video made: "), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_FALSE(fs::exists(out + "/flight.mp4"));
    EXPECT_TRUE(fs::exists(out + "/flight.gif"));
}
