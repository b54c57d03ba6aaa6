// The program as a desktop user meets it: the command line without a
// display, --dir, an installed copy, the window's size on the screen, keys,
// the position labels and the message boxes under a window manager, and a
// second start from another directory.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Device pixels: the "+" button's centre is at (231, 10) of the client area.
constexpr int ZoomInX = 231;
constexpr int ZoomInY = NavigationBar + 10;

const std::vector<std::pair<std::string, std::string>> WithoutDisplay = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The lines of a log that the program wrote itself.
std::vector<std::string> ProgramLines(const std::string& log) {
    std::vector<std::string> lines;
    for (const std::string& line : LinesOf(log)) {
        if (line.rfind("tarnwheel:", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// ---- The command line, without a display ----

struct CommandCase {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    int exitCode;
    std::string outStart; // what standard output begins with
    std::string err;      // standard error, exactly; "*": one line, any text
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTest, AnswersWithoutADisplay) {
    const CommandCase& c = GetParam();
    std::vector<std::string> arguments{c.program};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandOutput output = RunCommand(arguments, WithoutDisplay);
    EXPECT_EQ(output.signal, 0) << output.err;
    EXPECT_EQ(output.exitCode, c.exitCode) << output.err;
    EXPECT_EQ(output.out.substr(0, c.outStart.size()), c.outStart) << output.out;
    if (c.err == "*") {
        EXPECT_EQ(LinesOf(output.err).size(), 1u) << output.err;
        EXPECT_EQ(output.err.back(), '\n');
        EXPECT_EQ(output.out, "");
    } else {
        EXPECT_EQ(output.err, c.err);
    }
}

const std::string Version = TARNWHEEL_VERSION;

std::vector<CommandCase> CommandCases() {
    std::vector<CommandCase> cases = {
        {"Help", TARNWHEEL_PROGRAM, {"--help"}, 0, "Usage: tarnwheel [--dir DIR] [--zoom N]\n", ""},
        {"Version", TARNWHEEL_PROGRAM, {"--version"}, 0, "tarnwheel " + Version + "\n", ""},
        {"Unknown",
         TARNWHEEL_PROGRAM,
         {"--bogus"},
         2,
         "",
         "tarnwheel: unknown option --bogus (try --help)\n"},
        {"UnknownAfterAGoodOne",
         TARNWHEEL_PROGRAM,
         {"--zoom", "2", "extra"},
         2,
         "",
         "tarnwheel: unknown argument extra (try --help)\n"},
        {"ZoomOutOfRange",
         TARNWHEEL_PROGRAM,
         {"--zoom", "0"},
         2,
         "",
         "tarnwheel: --zoom needs a whole number from 1 to 16\n"},
        {"MissingDirectory",
         TARNWHEEL_PROGRAM,
         {"--dir", "/nonexistent/flight"},
         2,
         "",
         "tarnwheel: --dir /nonexistent/flight: no such directory\n"},
        {"GpsHelp", TARNWHEEL_GPS_PROGRAM, {"--help"}, 0, "Usage: tarnwheel-gps MODE", ""},
        {"GpsVersion",
         TARNWHEEL_GPS_PROGRAM,
         {"--version"},
         0,
         "tarnwheel-gps " + Version + "\n",
         ""},
        {"GpsUnknown", TARNWHEEL_GPS_PROGRAM, {"--bogus"}, 2, "", "*"},
    };
#ifdef TARNWHEEL_DATA_PROGRAM
    cases.push_back({"DataHelp",
                     TARNWHEEL_DATA_PROGRAM,
                     {"--help"},
                     0,
                     "Usage: tarnwheel-data SUBCOMMAND",
                     ""});
    cases.push_back(
        {"DataVersion", TARNWHEEL_DATA_PROGRAM, {"--version"}, 0, "tarnwheel-data " + Version, ""});
    cases.push_back({"DataUnknown",
                     TARNWHEEL_DATA_PROGRAM,
                     {"--bogus"},
                     2,
                     "",
                     "tarnwheel-data: unknown option --bogus (try --help)\n"});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLineTest, ::testing::ValuesIn(CommandCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- Without a display: one line and the code of a lost display ----

struct NoDisplayCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string err;
};

void PrintTo(const NoDisplayCase& c, std::ostream* out) {
    *out << c.name;
}

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, SaysWhatIsMissingInOneLine) {
    const NoDisplayCase& c = GetParam();
    const ProgramDirectory directory;
    const CommandOutput output =
        RunCommand({TARNWHEEL_PROGRAM, "--dir", directory.Path()}, c.environment);
    EXPECT_EQ(output.signal, 0) << output.err;
    EXPECT_EQ(output.exitCode, 2) << output.err;
    EXPECT_EQ(output.err, c.err);
    EXPECT_EQ(output.out, "");
}

const std::string Advice = "set DISPLAY or WAYLAND_DISPLAY, or see tarnwheel-gps render\n";

INSTANTIATE_TEST_SUITE_P(
    Starts, NoDisplayTest,
    ::testing::Values(
        NoDisplayCase{"Unset", WithoutDisplay, "tarnwheel: no display: " + Advice},
        // No X server listens on so high a display number.
        NoDisplayCase{"Unreachable",
                      {{"DISPLAY", ":65533"}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}},
                      "tarnwheel: no display: cannot connect to DISPLAY=:65533; " + Advice},
        NoDisplayCase{"PlatformGiven",
                      {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}},
                      "tarnwheel: no display: Qt's platform QT_QPA_PLATFORM=xcb could not start; " +
                          Advice}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- The window on the screen ----

struct SizeCase {
    const char* name;
    int screenHeight;
    std::vector<std::string> arguments;
    int width;
    int height;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizeTest, IsTheLargestWholeZoomThatFitsUnlessGiven) {
    const SizeCase& c = GetParam();
    XServer server(c.screenHeight);
    ASSERT_TRUE(server.IsRunning());
    ProgramDirectory directory;
    ProgramRun program(directory, server, RunOptions{c.arguments, {}, ""});
    const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
    ASSERT_TRUE(window) << program.Log();
    const std::optional<WindowSize> size = SizeOf(server, *window);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowSizeTest,
    ::testing::Values(SizeCase{"Screen768", 768, {}, 480, 640},
                      SizeCase{"Screen1400", 1400, {}, 960, 1280},
                      SizeCase{"Screen1400ZoomThree", 1400, {"--zoom", "3"}, 720, 960},
                      SizeCase{"Screen768ZoomOne", 768, {"--zoom=1"}, 240, 320}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- The program running, fed by a pseudo-terminal GPS ----

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.IsRunning()) << "Xvfb did not start";
        ASSERT_FALSE(directory.Path().empty());
    }

    // Starts the program and waits for its window.
    void Start(const RunOptions& options = {}) {
        program = std::make_unique<ProgramRun>(directory, server, options);
        const std::optional<WindowId> found = WaitForWindow(server, Caption, WindowTimeout);
        ASSERT_TRUE(found) << program->Log();
        window = *found;
        const std::optional<WindowSize> size = SizeOf(server, window);
        ASSERT_TRUE(size);
        zoom = size->width / 240;
        ASSERT_GT(zoom, 0);
    }
    // A receiver on COMn of the given directory.
    void LinkGps(const ProgramDirectory& where, const std::string& sentence = Sentence) {
        gps = std::make_unique<GpsTerminal>(sentence);
        ASSERT_TRUE(gps->IsOpen());
        ASSERT_TRUE(where.Link("COM6", gps->SlavePath()));
    }
    bool ClickDevicePoint(int x, int y) {
        return ClickAt(server, window, x * zoom + zoom / 2, y * zoom + zoom / 2);
    }
    template <typename Condition> bool WaitForFrame(Condition condition) {
        return WaitUntil(
            [&] {
                const std::optional<Screenshot> shot = TakeScreenshot(server, window);
                return shot && condition(*shot);
            },
            FrameTimeout);
    }
    // Whether the sky band fills the top of the view.
    bool ShowsSky(const Screenshot& shot) const {
        const int y = (NavigationBar + 13) * zoom;
        int matching = 0;
        for (int x = 40 * zoom; x < 200 * zoom; ++x) {
            matching += shot.At(x, y) == Sky ? 1 : 0;
        }
        return matching > 150 * zoom;
    }

    XServer server;
    ProgramDirectory directory;
    std::unique_ptr<GpsTerminal> gps;
    std::unique_ptr<ProgramRun> program;
    WindowId window = 0;
    int zoom = 0;
};

TEST_F(DesktopTest, DirectoryOptionReadsThatDirectorysFiles) {
    // Beside the executable there is no port.txt: read, it would show a box.
    fs::remove(directory.Path() + "port.txt");
    ProgramDirectory flight;
    LinkGps(flight);
    Start(RunOptions{{"--dir", flight.Path()}, {}, ""});
    ASSERT_TRUE(ClickDevicePoint(StartX, StartY));
    EXPECT_TRUE(WaitForFrame([&](const Screenshot& shot) { return ShowsSky(shot); }))
        << program->Log();

    SendCloseRequest(server, window);
    EXPECT_EQ(program->WaitForExit(ExitTimeout), 0) << program->Log();
    EXPECT_EQ(flight.Read("status.txt"), "Route\nNO\n");
    EXPECT_FALSE(directory.Read("status.txt"));
}

TEST_F(DesktopTest, InstalledCopyWithAReadOnlyDirectoryUsesTheXdgDirectory) {
    const std::string prefix = directory.Path() + "prefix";
    const CommandOutput install =
        RunCommand({"cmake", "--install", TARNWHEEL_BUILD_DIR, "--prefix", prefix}, {});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    ASSERT_EQ(chmod((prefix + "/bin").c_str(), 0555), 0);
    // Writable again at the end, whatever fails, so that it can be removed.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> restore(
        &prefix, [](const std::string* path) { chmod((*path + "/bin").c_str(), 0755); });
    const std::string data = directory.Path() + "data";
    const std::string own = data + "/tarnwheel/";

    Start(RunOptions{{}, {{"XDG_DATA_HOME", data}}, prefix + "/bin/tarnwheel"});
    for (const char* file : {"port.txt", "waypoints.txt", "zones.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(own + file)) << file;
    }
    EXPECT_EQ(ProgramLines(program->Log()),
              std::vector<std::string>{"tarnwheel: " + prefix +
                                       "/bin is not writable; program directory " + data +
                                       "/tarnwheel laid out (port.txt waypoints.txt zones.txt)"});

    // The laid-out port.txt selects COM6 of that directory.
    gps = std::make_unique<GpsTerminal>(Sentence);
    ASSERT_TRUE(gps->IsOpen());
    ASSERT_EQ(symlink(gps->SlavePath().c_str(), (own + "COM6").c_str()), 0);
    ASSERT_TRUE(ClickDevicePoint(StartX, StartY));
    EXPECT_TRUE(WaitForFrame([&](const Screenshot& shot) { return ShowsSky(shot); }))
        << program->Log();
    SendCloseRequest(server, window);
    EXPECT_EQ(program->WaitForExit(ExitTimeout), 0) << program->Log();
    EXPECT_TRUE(fs::is_regular_file(own + "status.txt"));
    EXPECT_FALSE(fs::exists(prefix + "/bin/status.txt"));
}

// The zoom readout at the top left of the view, in window pixels.
std::vector<std::uint32_t> ZoomReadout(const Screenshot& shot, int zoom) {
    std::vector<std::uint32_t> pixels;
    for (int y = (NavigationBar + 28) * zoom; y < (NavigationBar + 40) * zoom; ++y) {
        for (int x = 0; x < 30 * zoom; ++x) {
            pixels.push_back(shot.At(x, y));
        }
    }
    return pixels;
}

TEST_F(DesktopTest, PlusAndMinusKeysZoomAsTheButtons) {
    LinkGps(directory);
    // Cycles every second, so that each step shows soon.
    Start(RunOptions{{}, {{"TARNWHEEL_TIME_SCALE", "4"}}, ""});
    ASSERT_TRUE(ClickDevicePoint(StartX, StartY));
    std::vector<std::uint32_t> eight;
    ASSERT_TRUE(WaitForFrame([&](const Screenshot& shot) {
        eight = ZoomReadout(shot, zoom);
        return ShowsSky(shot);
    })) << program->Log();

    // "+" halves the view scale from 8 to 4; the readout changes.
    ASSERT_TRUE(PressKey(server, window, "plus"));
    std::vector<std::uint32_t> four;
    ASSERT_TRUE(WaitForFrame([&](const Screenshot& shot) {
        four = ZoomReadout(shot, zoom);
        return four != eight;
    })) << "the + key did not zoom in";

    const struct {
        const char* name;
        bool key;
        const char* keysym; // or the "+" button
        bool showsFour;
    } steps[] = {
        {"minus", true, "minus", false},
        {"the + button", false, "", true},
        {"keypad minus", true, "KP_Subtract", false},
        {"keypad plus", true, "KP_Add", true},
    };
    for (const auto& step : steps) {
        if (step.key) {
            ASSERT_TRUE(PressKey(server, window, step.keysym)) << step.name;
        } else {
            ASSERT_TRUE(ClickDevicePoint(ZoomInX, ZoomInY)) << step.name;
        }
        const std::vector<std::uint32_t>& expected = step.showsFour ? four : eight;
        EXPECT_TRUE(WaitForFrame([&](const Screenshot& shot) {
            return ZoomReadout(shot, zoom) == expected;
        })) << "after "
            << step.name << " the readout does not show " << (step.showsFour ? 4 : 8);
    }
}

TEST_F(DesktopTest, KeysStartAndRouteAndEscapeAnswersABox) {
    fs::remove(directory.Path() + "port.txt");
    Start();
    ASSERT_TRUE(PressKey(server, window, "s"));
    std::optional<WindowId> box = WaitForWindow(server, "Open port-file", WindowTimeout);
    ASSERT_TRUE(box) << "the S key did not start: " << program->Log();
    ASSERT_TRUE(PressKey(server, *box, "Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !WaitForWindow(server, "Open port-file", 100ms); }, 10s))
        << "Escape left the box open";

    ASSERT_TRUE(PressKey(server, window, "r"));
    const std::optional<WindowId> chooser = WaitForWindow(server, "Open Route File", WindowTimeout);
    ASSERT_TRUE(chooser) << "the R key did not open the route chooser";
    ASSERT_TRUE(PressKey(server, *chooser, "Escape"));
    box = WaitForWindow(server, "Route error", WindowTimeout);
    ASSERT_TRUE(box) << "cancelling the chooser showed no box";
    ASSERT_TRUE(PressKey(server, *box, "Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !WaitForWindow(server, "Route error", 100ms); }, 10s));
    EXPECT_TRUE(program->IsRunning());
}

// Whether the box of one label, in device pixels (left, top, width,
// height), shows dark text that stays clear of the box's right and bottom
// edges.
struct LabelInk {
    int darkPixels = 0;
    int atTheEdge = 0; // dark pixels in the box's last column or row
};
LabelInk InkOf(const Screenshot& shot, int zoom, int left, int top, int width, int height) {
    LabelInk ink;
    for (int y = top * zoom; y < (top + height) * zoom; ++y) {
        for (int x = left * zoom; x < (left + width) * zoom; ++x) {
            const std::uint32_t pixel = shot.At(x, y);
            const bool dark = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 384;
            if (!dark) {
                continue;
            }
            ++ink.darkPixels;
            const bool lastColumn = x >= (left + width - 1) * zoom;
            const bool lastRow = y >= (top + height - 1) * zoom;
            ink.atTheEdge += lastColumn || lastRow ? 1 : 0;
        }
    }
    return ink;
}

class LabelTest : public DesktopTest, public ::testing::WithParamInterface<int> {};

TEST_P(LabelTest, WidestPositionLabelsFitTheirBoxes) {
    // 90 degrees 59 minutes north, 180 degrees 59 minutes east: "LA 90 59"
    // and "LO 180 59", the widest the labels show.
    LinkGps(directory, "$GPGGA,123519,9059.100,N,18059.100,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    Start(RunOptions{{"--zoom", std::to_string(GetParam())}, {}, ""});
    // Label boxes from the template: (0, 156) and (128, 156), 32 x 8 dialog
    // units, 48 x 13 device pixels at rows 280 to 292.
    const int top = NavigationBar + 254;
    // "LO 00 00" once the window is painted: some ink on a white box.
    LabelInk initial;
    ASSERT_TRUE(WaitForFrame([&](const Screenshot& shot) {
        initial = InkOf(shot, zoom, 192, top, 48, 13);
        return initial.darkPixels > 0 && initial.darkPixels < 48 * 13 * zoom * zoom / 3;
    }));
    ASSERT_TRUE(ClickDevicePoint(StartX, StartY));
    LabelInk latitude;
    LabelInk longitude;
    // The longitude label holds more ink once it shows three degree digits.
    const bool shown = WaitForFrame([&](const Screenshot& shot) {
        latitude = InkOf(shot, zoom, 0, top, 48, 13);
        longitude = InkOf(shot, zoom, 192, top, 48, 13);
        return longitude.darkPixels > initial.darkPixels;
    });
    ASSERT_TRUE(shown) << "longitude ink " << longitude.darkPixels << ", before "
                       << initial.darkPixels << "\n"
                       << program->Log();
    EXPECT_GT(latitude.darkPixels, 0);
    EXPECT_EQ(latitude.atTheEdge, 0) << "LA 90 59 is cut";
    EXPECT_EQ(longitude.atTheEdge, 0) << "LO 180 59 is cut";
}

INSTANTIATE_TEST_SUITE_P(Zooms, LabelTest, ::testing::Values(1, 2),
                         [](const auto& param) { return "Zoom" + std::to_string(param.param); });

// The columns of a frame's title bar (the rows above its client) that hold
// any pixel other than the flat title colour: the caption's ink.
struct Span {
    int first = -1;
    int last = -1;
    int Width() const { return first < 0 ? 0 : last - first + 1; }
};
Span CaptionInk(const XServer& server, WindowId client) {
    const Frame frame = FrameOf(server, client);
    const std::optional<Screenshot> shot = TakeScreenshot(server, frame.window);
    Span span;
    if (!shot) {
        return span;
    }
    for (int x = 0; x < shot->width; ++x) {
        for (int y = 0; y < frame.clientY; ++y) {
            if (shot->At(x, y) != WindowManager::TitleColour) {
                span.first = span.first < 0 ? x : span.first;
                span.last = x;
                break;
            }
        }
    }
    return span;
}

// The caption as the window manager draws it whole, in a wide window.
Span WholeCaptionInk(const XServer& server, const std::string& caption) {
    const WindowId reference = CreateTitledWindow(server, caption, 600, 60);
    Span span;
    WaitUntil(
        [&] {
            if (FrameOf(server, reference).window == reference) {
                return false; // not framed yet
            }
            span = CaptionInk(server, reference);
            return span.Width() > 0;
        },
        10s);
    DestroyWindow(server, reference);
    return span;
}

TEST_F(DesktopTest, BoxesAreAsWideAsTheirCaptionsUnderAWindowManager) {
    WindowManager manager(server);
    ASSERT_TRUE(manager.IsRunning()) << "openbox did not start";
    // Port 5: a box whose text is only the number, then one for the port
    // that cannot be opened.
    directory.Write("port.txt", "Port\n5\nBaud\n4800\nParity\n0\nBits\n8\nStop\n0\n");
    const struct { const char* caption; } boxes[] = {{"Read port-file"}, {"Error Port open"}};
    std::vector<Span> whole;
    for (const auto& box : boxes) {
        whole.push_back(WholeCaptionInk(server, box.caption));
        ASSERT_GT(whole.back().Width(), 0) << box.caption;
    }

    Start();
    ASSERT_TRUE(ClickDevicePoint(StartX, StartY));
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        const std::optional<WindowId> box = WaitForWindow(server, boxes[i].caption, WindowTimeout);
        ASSERT_TRUE(box) << boxes[i].caption << "\n" << program->Log();
        Span shown;
        WaitUntil(
            [&] {
                shown = CaptionInk(server, *box);
                return shown.Width() == whole[i].Width();
            },
            5s);
        EXPECT_EQ(shown.Width(), whole[i].Width()) << boxes[i].caption << " is shortened";
        ASSERT_TRUE(PressKey(server, *box, "Return"));
        ASSERT_TRUE(
            WaitUntil([&] { return !WaitForWindow(server, boxes[i].caption, 100ms); }, 10s));
    }
}

// The directory asked for was never opened: that is no success, and the
// one line names both directories.
TEST_F(DesktopTest, SecondStartFromAnotherDirectoryNamesTheRunningOne) {
    Start();
    ProgramDirectory other;
    // The same user's session: the same runtime directory.
    ProgramRun second(other, server,
                      RunOptions{{}, {{"XDG_RUNTIME_DIR", directory.RuntimeDirectory()}}, ""});
    EXPECT_EQ(second.WaitForExit(ExitTimeout), 3) << second.Log();
    EXPECT_EQ(ProgramLines(second.Log()),
              std::vector<std::string>{"tarnwheel: " + other.Path() +
                                       " was not opened: a copy already runs on " +
                                       directory.Path()});
    EXPECT_TRUE(program->IsRunning());
}

} // namespace
