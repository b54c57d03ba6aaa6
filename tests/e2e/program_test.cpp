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
#include <sys/wait.h>
#include <unistd.h>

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

// --dir naming the running copy's own directory, by another name (a link),
// is a second start on the same directory: the window comes forward, exit 0.
// Another directory is refused in one line that names both.
TEST_F(ProgramTest, SecondStartOnAnotherDirectoryFailsNamingBoth) {
    ProgramRun first(directory, server);
    ASSERT_TRUE(WaitForWindow(server, Caption, WindowTimeout)) << first.Log();
    ProgramDirectory other;
    ASSERT_TRUE(other.Link("same", directory.Path()));
    struct Case {
        std::string dir;
        int exitCode;
        std::string line;
    };
    const Case cases[] = {
        {other.Path() + "same", 0, "tarnwheel: already running with the program directory "},
        {other.Path(), 3,
         "tarnwheel: " + other.Path() + " was not opened: a copy already runs on " +
             directory.Path() + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        ProgramRun second(directory, server, RunOptions{{"--dir", c.dir}, {}, ""});
        EXPECT_EQ(second.WaitForExit(ExitTimeout), c.exitCode) << second.Log();
        EXPECT_EQ(second.Log().substr(0, c.line.size()), c.line);
        EXPECT_TRUE(first.IsRunning());
    }
    EXPECT_FALSE(other.Read("status.txt"));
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

TEST_P(ProgramEndingTest, EndsWithItsCodeAndKeepsTheRememberedRoute) {
    // A route remembered by an earlier run; a run that never read it leaves
    // it byte for byte.
    const std::string saved = "Route\n\\B1.txt\nNext wpt\n2";
    directory.Write("status.txt", saved);
    ProgramRun program(directory, server);
    const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
    ASSERT_TRUE(window) << program.Log();

    switch (GetParam().by) {
    case EndBy::DoneButton:
        ASSERT_TRUE(ClickDevicePoint(server, *window, DoneX, DoneY));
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
    EXPECT_EQ(directory.Read("status.txt"), saved);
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
        zoom = ZoomOf(server, window);
        ASSERT_GT(zoom, 0);
        ASSERT_TRUE(ClickDevicePoint(server, window, StartX, StartY));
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

TEST_F(StartedProgramTest, SignalInFlightSavesTheRouteItsLegAndTheFileMode) {
    directory.Write("waypoints.txt", "FIELD1 48.1100 11.5100 A\nPASS 48.1300 11.5300 W\n"
                                     "MAST 48.1500 11.5500 W\n");
    directory.Write("B1.txt", "FIELD1\nPASS\nMAST\n");
    const std::string status =
        "Route\n" + PlatformForm(directory.Path() + "B1.txt") + "\nNext wpt\n2\n";
    directory.Write("status.txt", status);
    // A pilot's private file stays private under the usual umask.
    ASSERT_EQ(chmod((directory.Path() + "status.txt").c_str(), 0600), 0);
    const mode_t umaskBefore = umask(022);
    StartWithGps();
    umask(umaskBefore);
    ASSERT_TRUE(WaitForFrame([&](const Screenshot& shot) {
        return ShareOfColour(shot, zoom, 13, Sky) > 0.9;
    })) << program->Log();
    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForExit(ExitTimeout), 0) << program->Log();
    EXPECT_EQ(directory.Read("status.txt"), status);
    struct stat info {};
    ASSERT_EQ(stat((directory.Path() + "status.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A kill in the middle of a rewrite leaves its temporary file; Start removes
// it once its writer is gone, and leaves one whose writer still runs.
TEST_F(StartedProgramTest, StartRemovesTheLeftoverOfAKilledRewrite) {
    const pid_t dead = fork();
    if (dead == 0) {
        _exit(0);
    }
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string stale = ".status.txt." + std::to_string(dead) + "-9f3c01.tmp";
    const std::string live = ".status.txt." + std::to_string(getpid()) + "-9f3c01.tmp";
    directory.Write(stale, "Route\n");
    directory.Write(live, "Route\n");
    StartWithGps();
    ASSERT_TRUE(WaitForFrame([&](const Screenshot& shot) {
        return ShareOfColour(shot, zoom, 13, Sky) > 0.9;
    })) << program->Log();
    EXPECT_FALSE(directory.Read(stale));
    EXPECT_TRUE(directory.Read(live));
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

// The program directory on a read-only mount: Start says so once in a box,
// and once it is closed the flight goes on; the run ends as usual, exit 0.
TEST_F(StartedProgramTest, AReadOnlyDirectoryIsSaidAndTheFlightGoesOn) {
    const std::string path = directory.Path();
    gps = std::make_unique<GpsTerminal>(Sentence);
    ASSERT_TRUE(gps->IsOpen());
    ASSERT_TRUE(directory.Link("COM6", gps->SlavePath()));
    const std::string bind = "mount --bind '" + path + "' '" + path + "' 2>/dev/null";
    if (std::system(bind.c_str()) != 0) {
        GTEST_SKIP() << "no mounts here";
    }
    const std::unique_ptr<const std::string, void (*)(const std::string*)> unmount(
        &path, [](const std::string* mounted) {
            std::system(("umount '" + *mounted + "' 2>/dev/null").c_str());
        });
    ASSERT_EQ(std::system(("mount -o remount,bind,ro '" + path + "' '" + path + "'").c_str()), 0);

    program = std::make_unique<ProgramRun>(directory, server);
    const std::optional<WindowId> found = WaitForWindow(server, Caption, WindowTimeout);
    ASSERT_TRUE(found) << program->Log();
    window = *found;
    zoom = ZoomOf(server, window);
    ASSERT_TRUE(ClickDevicePoint(server, window, StartX, StartY));
    const std::optional<WindowId> box = WaitForWindow(server, "Program directory", WindowTimeout);
    ASSERT_TRUE(box) << program->Log();
    ASSERT_TRUE(PressKey(server, *box, "Return"));
    EXPECT_TRUE(WaitForFrame([&](const Screenshot& shot) {
        return ShareOfColour(shot, zoom, 13, Sky) > 0.9;
    })) << program->Log();
    SendCloseRequest(server, window);
    EXPECT_EQ(program->WaitForExit(ExitTimeout), 0) << program->Log();
    EXPECT_FALSE(directory.Read("status.txt"));
}

// A Start that failed shows its box; the signal that comes while it waits
// still ends the run, and the remembered route stays.
TEST_F(ProgramTest, AFailedStartKeepsTheRememberedRoute) {
    struct Case {
        const char* name;
        bool portFile;   // removed for good once false
        const char* box; // caption of the box that waits
    };
    const Case cases[] = {{"receiver unplugged", true, "Error Port open"},
                          {"no port file", false, "Open port-file"}};
    const std::string saved = "Route\n\\B1.txt\nNext wpt\n2\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        directory.Write("status.txt", saved);
        if (!c.portFile) {
            std::filesystem::remove(directory.Path() + "port.txt");
        }
        ProgramRun program(directory, server);
        const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
        ASSERT_TRUE(window) << program.Log();
        ASSERT_TRUE(ClickDevicePoint(server, *window, StartX, StartY));
        ASSERT_TRUE(WaitForWindow(server, c.box, WindowTimeout)) << program.Log();
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Log();
        EXPECT_EQ(directory.Read("status.txt"), saved);
    }
}

// The program directory's path must fit, with the executable's name, in
// 127 characters: a directory of 117 is used; one of 118 is refused in a box
// at start rather than cut to another directory, so its port.txt is never
// read.
TEST_F(ProgramTest, DirectoryPathThatDoesNotFitIsRefusedInABox) {
    const std::size_t rootLength = std::string("/tmp/tarnwheel-e2e-XXXXXX/").size();
    // The device screen is 320 pixels high; a box is lower.
    const auto mainWindow = [&](WindowId window) {
        const std::optional<WindowSize> size = SizeOf(server, window);
        return size && size->height >= 320;
    };
    struct Case {
        std::size_t length; // of the directory's path, without its last '/'
        bool refused;
        const char* startBox;
    };
    for (const Case& c : {Case{117, false, "Error Port open"}, Case{118, true, "Open port-file"}}) {
        SCOPED_TRACE(c.length);
        ProgramDirectory deep(std::string(c.length - rootLength, 'd'));
        ASSERT_EQ(deep.Path().size(), c.length + 1);
        // The socket's path would be too long beneath the deep directory.
        ProgramRun program(deep, server,
                           RunOptions{{}, {{"XDG_RUNTIME_DIR", directory.RuntimeDirectory()}}, ""});
        std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
        ASSERT_TRUE(window) << program.Log();
        if (c.refused) {
            // The box comes before the window, under the same caption.
            ASSERT_FALSE(mainWindow(*window));
            ASSERT_TRUE(PressKey(server, *window, "Return"));
            const WindowId box = *window;
            ASSERT_TRUE(WaitUntil(
                [&] {
                    window = WaitForWindow(server, Caption, 0ms);
                    return window && *window != box && mainWindow(*window);
                },
                WindowTimeout))
                << program.Log();
        }
        ASSERT_TRUE(mainWindow(*window));
        ASSERT_TRUE(ClickDevicePoint(server, *window, StartX, StartY));
        EXPECT_TRUE(WaitForWindow(server, c.startBox, WindowTimeout)) << program.Log();
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Log();
    }
}

// A program directory whose name is not UTF-8 (Latin-1 from an old system):
// its port.txt is read, so Start goes on to the missing receiver.
TEST_F(ProgramTest, DirectoryOfAnyBytesIsFound) {
    ProgramDirectory latin("Z\xFCrich");
    ASSERT_FALSE(latin.Path().empty());
    ProgramRun program(latin, server);
    const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
    ASSERT_TRUE(window) << program.Log();
    ASSERT_TRUE(ClickDevicePoint(server, *window, StartX, StartY));
    EXPECT_TRUE(WaitForWindow(server, "Error Port open", WindowTimeout)) << program.Log();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Log();
}

// The stored form of a POSIX path, as status.txt holds it: "\" separators,
// and a backslash within a name carried as the character U+10FF5C.
std::string StoredForm(const std::string& path) {
    std::string stored;
    for (char c : path) {
        stored += c == '/'    ? std::string("\\")
                  : c == '\\' ? std::string("\xF4\x8F\xBD\x9C")
                              : std::string(1, c);
    }
    return stored;
}

// In "fl\ight" the files are those of "fl\ight", not of "fl/ight": port.txt
// and COM6 are found, the route of status.txt is loaded and saved again.
TEST_F(ProgramTest, DirectoryWithABackslashIsItself) {
    ProgramDirectory odd("fl\\ight");
    ASSERT_FALSE(odd.Path().empty());
    GpsTerminal gps(Sentence);
    ASSERT_TRUE(gps.IsOpen());
    ASSERT_TRUE(odd.Link("COM6", gps.SlavePath()));
    odd.Write("waypoints.txt", "FIELD1 48.1100 11.5100 A\nPASS 48.1300 11.5300 W\n"
                               "MAST 48.1500 11.5500 W\n");
    odd.Write("B1.txt", "FIELD1\nPASS\nMAST\n");
    const std::string status = "Route\n" + StoredForm(odd.Path() + "B1.txt") + "\nNext wpt\n2\n";
    odd.Write("status.txt", status);

    ProgramRun program(odd, server);
    const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
    ASSERT_TRUE(window) << program.Log();
    const int zoom = ZoomOf(server, *window);
    ASSERT_TRUE(ClickDevicePoint(server, *window, StartX, StartY));
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::optional<Screenshot> shot = TakeScreenshot(server, *window);
            return shot && ShareOfColour(*shot, zoom, 13, Sky) > 0.9;
        },
        FrameTimeout))
        << program.Log();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Log();
    EXPECT_EQ(odd.Read("status.txt"), status);
}

} // namespace
