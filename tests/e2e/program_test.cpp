// The real executable in its own X server: started from a temporary program
// directory it is linked into, fed by a pseudo-terminal GPS, driven with
// clicks and close requests, and judged by its window, its exit code, its
// files and its pixels.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

// Device pixels: the Done button sits at the right of the navigation bar.
constexpr int DoneX = 222;
constexpr int DoneY = 13;

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.IsRunning()) << "Xvfb did not start";
        ASSERT_FALSE(directory.Path().empty());
    }

    // The zoom the window shows the device screen at.
    int ZoomOf(WindowId window) {
        const std::optional<WindowSize> size = SizeOf(server, window);
        return size ? size->width / 240 : 0;
    }

    bool ClickDevicePoint(WindowId window, int x, int y) {
        const int zoom = ZoomOf(window);
        return zoom > 0 && ClickAt(server, window, x * zoom + zoom / 2, y * zoom + zoom / 2);
    }

    XServer server;
    ProgramDirectory directory;
};

// The share of the pixels of a client-area row, between two columns, that
// have exactly the colour.
double ShareOfColour(const Screenshot& shot, int zoom, int clientRow, std::uint32_t colour) {
    const int y = (NavigationBar + clientRow) * zoom;
    int matching = 0;
    int total = 0;
    for (int x = 40 * zoom; x < 200 * zoom; ++x, ++total) {
        matching += shot.At(x, y) == colour ? 1 : 0;
    }
    return static_cast<double>(matching) / total;
}

TEST_F(ProgramTest, ShowsTheDeviceScreenWithItsCaption) {
    ProgramRun program(directory, server);
    const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
    ASSERT_TRUE(window) << program.Log();

    // 240 x 320 at zoom 2, which fits the 768 rows of the screen.
    const std::optional<WindowSize> size = SizeOf(server, *window);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 480);
    EXPECT_EQ(size->height, 640);
    EXPECT_TRUE(program.IsRunning());
}

TEST_F(ProgramTest, SecondStartRaisesTheRunningWindowAndExitsZero) {
    ProgramRun first(directory, server);
    const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
    ASSERT_TRUE(window) << first.Log();
    const WindowId cover = CreateCoverWindow(server, 600, 700);
    ASSERT_TRUE(IsStackedAbove(server, cover, *window));

    ProgramRun second(directory, server);
    EXPECT_EQ(second.WaitForExit(ExitTimeout), 0) << second.Log();

    EXPECT_TRUE(WaitUntil([&] { return IsStackedAbove(server, *window, cover); }, 5s))
        << "the running window was not raised";
    EXPECT_TRUE(first.IsRunning());
    EXPECT_EQ(WaitForWindow(server, Caption, 1s), window);
}

TEST_F(ProgramTest, SocketLeftByACrashedRunDoesNotBlockANewStart) {
    {
        ProgramRun crashed(directory, server);
        ASSERT_TRUE(WaitForWindow(server, Caption, WindowTimeout)) << crashed.Log();
        crashed.Kill();
    }
    ASSERT_FALSE(std::filesystem::is_empty(directory.RuntimeDirectory()))
        << "the killed run left no socket behind";

    ProgramRun program(directory, server);
    EXPECT_TRUE(WaitForWindow(server, Caption, WindowTimeout)) << program.Log();
    EXPECT_TRUE(program.IsRunning()) << program.Log();
}

enum class EndBy { DoneButton, CloseRequest, Signal, DisplayLost, WindowDestroyed };

struct Ending {
    const char* name;
    EndBy by;
    int signal; // for EndBy::Signal
    int exitCode;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class ProgramEndingTest : public ProgramTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(ProgramEndingTest, EndsWithItsCodeAndWritesTheStatusFile) {
    // A route remembered by an earlier run; ending before Start forgets it.
    directory.Write("status.txt", "Route\n\\B1.txt\nNext wpt\n2\n");
    ProgramRun program(directory, server);
    const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
    ASSERT_TRUE(window) << program.Log();

    switch (GetParam().by) {
    case EndBy::DoneButton:
        ASSERT_TRUE(ClickDevicePoint(*window, DoneX, DoneY));
        break;
    case EndBy::CloseRequest:
        SendCloseRequest(server, *window);
        break;
    case EndBy::Signal:
        program.Signal(GetParam().signal);
        break;
    case EndBy::DisplayLost:
        server.Stop();
        break;
    case EndBy::WindowDestroyed:
        DestroyWindow(server, *window);
        break;
    }

    EXPECT_EQ(program.WaitForExit(ExitTimeout), GetParam().exitCode) << program.Log();
    EXPECT_EQ(directory.Read("status.txt"), "Route\nNO\n");
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndingTest,
                         ::testing::Values(Ending{"DoneButton", EndBy::DoneButton, 0, 1},
                                           Ending{"CloseRequest", EndBy::CloseRequest, 0, 0},
                                           // Logout or kill, Ctrl-C, the terminal gone.
                                           Ending{"Terminate", EndBy::Signal, SIGTERM, 0},
                                           Ending{"Interrupt", EndBy::Signal, SIGINT, 0},
                                           Ending{"HangUp", EndBy::Signal, SIGHUP, 0},
                                           // Qt ends the process; its code is the program's.
                                           Ending{"DisplayLost", EndBy::DisplayLost, 0, 2},
                                           // Another X client destroys the window.
                                           Ending{"WindowDestroyed", EndBy::WindowDestroyed, 0, 2}),
                         [](const auto& ending) { return std::string(ending.param.name); });

// The program started with a pseudo-terminal GPS on COM6 and Start pressed.
class StartedProgramTest : public ProgramTest {
  protected:
    void StartWithGps() {
        gps = std::make_unique<GpsTerminal>(Sentence);
        ASSERT_TRUE(gps->IsOpen());
        ASSERT_TRUE(directory.Link("COM6", gps->SlavePath()));
        program = std::make_unique<ProgramRun>(directory, server);
        const std::optional<WindowId> found = WaitForWindow(server, Caption, WindowTimeout);
        ASSERT_TRUE(found) << program->Log();
        window = *found;
        zoom = ZoomOf(window);
        ASSERT_GT(zoom, 0);
        ASSERT_TRUE(ClickDevicePoint(window, StartX, StartY));
    }
    // Polls screenshots until the frame meets the condition.
    template <typename Condition> bool WaitForFrame(Condition condition) {
        return WaitUntil(
            [&] {
                const std::optional<Screenshot> shot = TakeScreenshot(server, window);
                return shot && condition(*shot);
            },
            FrameTimeout);
    }

    std::unique_ptr<GpsTerminal> gps;
    std::unique_ptr<ProgramRun> program;
    WindowId window = 0;
    int zoom = 0;
};

// Whether a pixel of exactly this colour lies in the client rows given,
// right of the Start and Route buttons.
bool HasColour(const Screenshot& shot, int zoom, int fromRow, int toRow, std::uint32_t colour) {
    for (int y = (NavigationBar + fromRow) * zoom; y < (NavigationBar + toRow) * zoom; ++y) {
        for (int x = 40 * zoom; x < 215 * zoom; ++x) {
            if (shot.At(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(StartedProgramTest, StartDrawsSkyAndGroundFromThePseudoTerminalGps) {
    StartWithGps();
    // The sky band lies above the horizon row 27, the ground band below it.
    double sky = 0;
    double ground = 0;
    const bool drawn = WaitForFrame([&](const Screenshot& shot) {
        sky = ShareOfColour(shot, zoom, 13, Sky);
        ground = ShareOfColour(shot, zoom, 150, Ground);
        return sky > 0.9 && ground > 0.9;
    });
    EXPECT_TRUE(drawn) << "sky " << sky << ", ground " << ground << "\n" << program->Log();
    EXPECT_TRUE(program->IsRunning());
}

TEST_F(StartedProgramTest, StartDrawsTheWaypointsAndZonesOfTheDataFiles) {
    // A waypoint a mile ahead and a zone around a point two miles ahead,
    // whose band holds the aircraft's 1787 feet.
    directory.Write("waypoints.txt", "AHEAD 48.1340 11.5167 E\n");
    directory.Write("zones.txt", "ZONE1 CTR A B D 0 3000 48.1373 11.5067 48.1373 11.5267 "
                                 "48.1573 11.5267 48.1573 11.5067\n");
    StartWithGps();
    bool waypoint = false;
    bool zone = false;
    const bool drawn = WaitForFrame([&](const Screenshot& shot) {
        // Below the zoom value and above the readouts at the bottom.
        waypoint = HasColour(shot, zoom, 42, 226, 0x000000);
        zone = HasColour(shot, zoom, 30, 220, 0xFF0000);
        return waypoint && zone;
    });
    EXPECT_TRUE(drawn) << "waypoint " << waypoint << ", zone " << zone << "\n" << program->Log();
}

// The zone of an OpenAir file, imported with tarnwheel-data into the
// program's directory, is drawn: a circle of 0.6 NM whose centre lies
// 1.8 NM ahead, from the surface to 3000 feet, red around the aircraft's
// 1789 feet.
TEST_F(StartedProgramTest, StartDrawsAZoneImportedFromOpenAir) {
    const std::string import = std::string(DATA_TOOL_EXECUTABLE) + " import-openair '" +
                               TARNWHEEL_DATA_FIXTURES + "/e2e-zone.txt' --dir '" +
                               directory.Path() + "' >/dev/null";
    ASSERT_EQ(std::system(import.c_str()), 0);
    const std::optional<std::string> zones = directory.Read("zones.txt");
    ASSERT_TRUE(zones && zones->find("Ahead_CTR CTR - - D 0 3000 ") != std::string::npos);
    StartWithGps();
    bool zone = false;
    const bool drawn = WaitForFrame([&](const Screenshot& shot) {
        zone = HasColour(shot, zoom, 30, 220, 0xFF0000);
        return zone;
    });
    EXPECT_TRUE(drawn) << *zones << "\n" << program->Log();
}

// The platform form of a POSIX path.
std::string PlatformForm(std::string path) {
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

TEST_F(StartedProgramTest, SignalInFlightSavesTheRouteAndItsLeg) {
    directory.Write("waypoints.txt", "FIELD1 48.1100 11.5100 A\nPASS 48.1300 11.5300 W\n"
                                     "MAST 48.1500 11.5500 W\n");
    directory.Write("B1.txt", "FIELD1\nPASS\nMAST\n");
    const std::string status =
        "Route\n" + PlatformForm(directory.Path() + "B1.txt") + "\nNext wpt\n2\n";
    directory.Write("status.txt", status);
    StartWithGps();
    ASSERT_TRUE(WaitForFrame([&](const Screenshot& shot) {
        return ShareOfColour(shot, zoom, 13, Sky) > 0.9;
    })) << program->Log();
    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForExit(ExitTimeout), 0) << program->Log();
    EXPECT_EQ(directory.Read("status.txt"), status);
}

TEST_F(StartedProgramTest, FifoStatusFileHoldsNeitherStartNorTheEnd) {
    std::filesystem::remove(directory.Path() + "status.txt");
    ASSERT_EQ(mkfifo((directory.Path() + "status.txt").c_str(), 0600), 0);
    StartWithGps();
    EXPECT_TRUE(WaitForFrame([&](const Screenshot& shot) {
        return ShareOfColour(shot, zoom, 13, Sky) > 0.9;
    })) << program->Log();
    SendCloseRequest(server, window);
    EXPECT_EQ(program->WaitForExit(ExitTimeout), 0) << program->Log();
    EXPECT_TRUE(std::filesystem::is_fifo(directory.Path() + "status.txt"));
}

// A box waits for its click when the signal comes: the run still ends.
TEST_F(ProgramTest, SignalWhileABoxWaitsEndsTheRun) {
    std::filesystem::remove(directory.Path() + "port.txt");
    ProgramRun program(directory, server);
    const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
    ASSERT_TRUE(window) << program.Log();
    ASSERT_TRUE(ClickDevicePoint(*window, StartX, StartY));
    ASSERT_TRUE(WaitForWindow(server, "Open port-file", WindowTimeout)) << program.Log();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Log();
    EXPECT_EQ(directory.Read("status.txt"), "Route\nNO\n");
}

// A program directory whose name is not UTF-8 (Latin-1 from an old system).
TEST_F(ProgramTest, DirectoryOfAnyBytesIsFound) {
    ProgramDirectory latin("Z\xFCrich");
    ASSERT_FALSE(latin.Path().empty());
    ProgramRun program(latin, server);
    const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
    ASSERT_TRUE(window) << program.Log();
    SendCloseRequest(server, *window);
    EXPECT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Log();
    EXPECT_EQ(latin.Read("status.txt"), "Route\nNO\n");
}

} // namespace
