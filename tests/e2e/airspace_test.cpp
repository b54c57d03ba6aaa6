// Airspace imported for a route reaches the real program's view: a national
// file whose middle lies far from the route is imported for it, tarnwheel-gps
// stands the aircraft at the start of the route on COM6, and after Start the
// zone above the airfield is outlined in the blue that only zones are drawn
// in.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t ZoneBelowBlue = 0x0000FF; // a zone whose floor is above the aircraft

std::string Point(double latitude, double longitude) {
    auto dms = [](double degrees, int width) {
        const long seconds = std::lround(degrees * 3600.0);
        char text[32];
        std::snprintf(text, sizeof text, "%0*ld:%02ld:%02ld", width, seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
        return std::string(text);
    };
    return "DP " + dms(latitude, 2) + " N " + dms(longitude, 3) + " E\n";
}

std::string Square(const std::string& records, double south, double west, double size) {
    return records + Point(south, west) + Point(south + size, west) +
           Point(south + size, west + size) + Point(south, west + size);
}

TEST(AirspaceInFlight, ZonesImportedForTheRouteAreDrawnByTheProgram) {
    XServer server;
    ASSERT_TRUE(server.IsRunning()) << "Xvfb did not start";
    ProgramDirectory directory;
    ASSERT_FALSE(directory.Path().empty());
    directory.Write("waypoints.txt", "START 46.0 8.9 A 1000\nGOAL 46.0 9.85 A 1200\n");
    directory.Write("B1.txt", "START\nGOAL\n");
    // 250 zones around the middle of the file, far from the route, then one
    // above the airfield the route starts from.
    std::string national;
    for (int i = 0; i < 250; ++i) {
        national += Square("AC D\nAN Crowd " + std::to_string(i) + "\nAL SFC\nAH 3000ft\n",
                           47.0 + (i / 25) * 0.05, 5.0 + (i % 25) * 0.05, 0.02);
    }
    national += Square("AC C\nAN Upper TMA\nAL 4500ft MSL\nAH FL95\n", 45.9, 8.8, 0.2);
    directory.Write("national.txt", national);

    const CommandOutput import =
        RunCommand({DATA_TOOL_EXECUTABLE, "import-openair", directory.Path() + "national.txt",
                    "--dir", directory.Path()},
                   {});
    ASSERT_EQ(import.exitCode, 0) << import.out << import.err;
    EXPECT_NE(directory.Read("zones.txt").value_or("").find("\nUpper_TMA C - - C 4500 9500 "),
              std::string::npos)
        << import.out;

    // Standing at the start of the route, a fix every second.
    Helper fly({GPS_TOOL_EXECUTABLE, "fly", "--dir", directory.Path(), "--route", "B1.txt",
                "--link", directory.Path() + "COM6", "--still", "600", "--quiet"},
               directory.Path() + "fly.log");
    ASSERT_TRUE(WaitUntil([&] { return fs::is_symlink(directory.Path() + "COM6"); }, 20s))
        << directory.Read("fly.log").value_or("");

    ProgramRun program(directory, server);
    const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
    ASSERT_TRUE(window) << program.Log();
    const int zoom = ZoomOf(server, *window);
    ASSERT_GT(zoom, 0);
    ASSERT_TRUE(ClickDevicePoint(server, *window, StartX, StartY));
    const bool drawn = WaitUntil(
        [&] { return ShowsColourBelow(server, *window, NavigationBar * zoom, ZoneBelowBlue); },
        FrameTimeout);
    EXPECT_TRUE(drawn) << "no zone in the view\n"
                       << directory.Read("fly.log").value_or("") << program.Log();
}

} // namespace
