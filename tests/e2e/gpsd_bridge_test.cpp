// gpsd without helpers: Debian's gpsd, started by the test on a free port,
// serves a receiver; tarnwheel-gps bridges it to COM6 through gpsd's own
// protocol; the real program, started and Start pressed, shows the fix (the
// reference cross turns green). The receiver is a capture played by gpsfake,
// or a simulated flight that gpsd reads from a pseudo-terminal.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Bounds only the last wait, the one for the green cross; the waits for the port and for the links
// have 20 s each.
constexpr auto FixTimeout = 30s;
constexpr std::uint32_t FixGreen = 0x008000; // the reference cross with a fix

// A TCP port on the loopback interface that nothing listens on now.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // The port in the address is still 0 here, which makes the kernel pick an unused one in bind;
    // getsockname then tells which. If a step fails, the later ones are skipped and the function
    // returns 0, which its callers reject.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    // Closed before the number is handed out, since gpsd has to bind this same port itself.
    if (fd >= 0) {
        close(fd);
    }
    return port;
}

// Whether something accepts connections on the loopback port.
bool IsListening(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // A completed connection is the proof, and it is dropped at once. A loopback port without a
    // listener refuses immediately, so this can be polled.
    const bool connected =
        fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return connected;
}

// False for a missing file as well as for one that may not be executed, so one check covers both.
bool IsExecutable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// Each test sets up its own receiver and gpsd on the port chosen in SetUp, then ends with
// BridgeStartAndSeeTheFix. An ASSERT in that method returns from the method alone, so it has to
// stay the last call of a test.
class GpsdBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(IsExecutable("/usr/sbin/gpsd")) << "gpsd is not installed (./run installs it)";
        ASSERT_TRUE(server.IsRunning()) << "Xvfb did not start";
        ASSERT_FALSE(directory.Path().empty());
        port = FreePort();
        ASSERT_GT(port, 0);
    }

    // A log that can't be read gives an empty text, so a failure message can quote it at any
    // stage, even before its process has started.
    std::string Log(const std::string& name) const { return directory.Read(name).value_or(""); }

    // The bridge from gpsd to COM6, the program, Start; then the frames
    // until one shows the cross in the green of a fix.
    void BridgeStartAndSeeTheFix() {
        // Each wait shows that one stage is up before the next starts: gpsd's port, the bridge's
        // link, the program's window. A stage that fails is thus reported with its own log.
        ASSERT_TRUE(WaitUntil([&] { return IsListening(port); }, 20s)) << Log("gpsd.log");
        bridge = std::make_unique<Helper>(
            std::vector<std::string>{GPS_TOOL_EXECUTABLE, "bridge", "--gpsd",
                                     "127.0.0.1:" + std::to_string(port), "--link",
                                     directory.Path() + "COM6"},
            directory.Path() + "bridge.log");
        ASSERT_TRUE(WaitUntil([&] { return fs::is_symlink(directory.Path() + "COM6"); }, 20s))
            << Log("bridge.log") << Log("gpsd.log");
        program = std::make_unique<ProgramRun>(directory, server);
        const std::optional<WindowId> window = WaitForWindow(server, Caption, WindowTimeout);
        ASSERT_TRUE(window) << program->Log();
        const int zoom = ZoomOf(server, *window);
        ASSERT_GT(zoom, 0);
        ASSERT_TRUE(ClickDevicePoint(server, *window, StartX, StartY));
        // Kept in a variable and checked with EXPECT, so that a missing fix still lets the
        // bridge's log be examined below.
        const bool fix = WaitUntil(
            [&] { return ShowsColourBelow(server, *window, NavigationBar * zoom, FixGreen); },
            FixTimeout);
        EXPECT_TRUE(fix) << "no fix in the view\n"
                         << Log("bridge.log") << Log("gpsd.log") << program->Log();
        const std::string bridgeLog = Log("bridge.log");
        EXPECT_NE(bridgeLog.find("burst"), std::string::npos) << bridgeLog;
    }

    // Members are destroyed in reverse order: the program first, then the bridge, the feeder and
    // gpsd, and last the directory with their logs and the X server.
    XServer server;
    ProgramDirectory directory;
    int port = 0;
    std::unique_ptr<Helper> gpsd;
    std::unique_ptr<Helper> feeder;
    std::unique_ptr<Helper> bridge;
    std::unique_ptr<ProgramRun> program;
};

TEST_F(GpsdBridgeTest, CapturePlayedByGpsfakeShowsItsFix) {
    const std::string capture = TARNWHEEL_SHARED_DIR "/nmea-captures/gpsd_mt3339.log";
    // A missing capture skips the test, while a missing gpsfake below fails it.
    if (!fs::exists(capture)) {
        GTEST_SKIP() << "no receiver captures in " TARNWHEEL_SHARED_DIR;
    }
    ASSERT_TRUE(IsExecutable("/usr/bin/gpsfake")) << "gpsfake is not installed";
    // Played over and over at its line's pace, without waiting for a client.
    gpsd = std::make_unique<Helper>(
        std::vector<std::string>{"gpsfake", "-n", "-S", "-q", "-P", std::to_string(port), capture},
        directory.Path() + "gpsd.log");
    ASSERT_TRUE(gpsd->Started());
    BridgeStartAndSeeTheFix();
}

TEST_F(GpsdBridgeTest, SimulatedFlightReadByGpsdShowsItsFix) {
    // tarnwheel-gps flies a route onto a pseudo-terminal that gpsd reads as
    // its device, read-only.
    directory.Write("waypoints.txt", "KPAO 37.4611 -122.1150 A 7 37.4580 -122.1170 37.4640 "
                                     "-122.1130\nDUMB 37.5050 -122.1150 E\n");
    directory.Write("B1.txt", "KPAO\nDUMB\n");
    const std::string device = directory.Path() + "receiver";
    // The feeder goes first because gpsd gets the device's path on its command line, and the link
    // must exist by then.
    feeder = std::make_unique<Helper>(
        std::vector<std::string>{GPS_TOOL_EXECUTABLE, "fly", "--dir", directory.Path(), "--route",
                                 "B1.txt", "--link", device, "--hold", "--still", "600"},
        directory.Path() + "fly.log");
    ASSERT_TRUE(WaitUntil([&] { return fs::is_symlink(device); }, 20s)) << Log("fly.log");
    // -N keeps gpsd in the foreground, so the helper holds the daemon itself; -n makes it read the
    // receiver before a client connects.
    gpsd = std::make_unique<Helper>(
        std::vector<std::string>{"/usr/sbin/gpsd", "-N", "-n", "-b", "-S", std::to_string(port),
                                 "-F", directory.Path() + "gpsd.sock", device},
        directory.Path() + "gpsd.log");
    ASSERT_TRUE(gpsd->Started());
    BridgeStartAndSeeTheFix();
}

// What arrives on the line within the time, until the text appears.
bool WaitForText(int fd, const std::string& text, std::chrono::milliseconds timeout) {
    // Lives outside the lambda, so a text split between two polls is found: "$GPG" in one and
    // "GA," in the next. It starts empty on each call, so text read by an earlier call doesn't
    // count.
    std::string received;
    return WaitUntil(
        [&] {
            char buffer[1024];
            ssize_t got = 0;
            // Drains what is there now. The descriptor must be non-blocking: read then returns -1
            // when the line is empty, whereas a blocking read could hold the poll beyond its
            // timeout.
            while ((got = read(fd, buffer, sizeof buffer)) > 0) {
                received.append(buffer, static_cast<std::size_t>(got));
            }
            return received.find(text) != std::string::npos;
        },
        timeout);
}

// Runs without the program or an X server: the test itself opens COM6 and reads what the bridge
// sends, before and after gpsd is replaced.
TEST(GpsdBridgeReconnect, BridgeCallsGpsdAgainWhenItComesBack) {
    ASSERT_TRUE(IsExecutable("/usr/sbin/gpsd")) << "gpsd is not installed (./run installs it)";
    ProgramDirectory directory;
    ASSERT_FALSE(directory.Path().empty());
    const int port = FreePort();
    ASSERT_GT(port, 0);
    directory.Write("waypoints.txt", "KPAO 37.4611 -122.1150 A 7 37.4580 -122.1170 37.4640 "
                                     "-122.1130\nDUMB 37.5050 -122.1150 E\n");
    directory.Write("B1.txt", "KPAO\nDUMB\n");
    const std::string device = directory.Path() + "receiver";
    const std::string log = directory.Path() + "bridge.log";
    Helper feeder({GPS_TOOL_EXECUTABLE, "fly", "--dir", directory.Path(), "--route", "B1.txt",
                   "--link", device, "--hold", "--still", "600", "--quiet"},
                  directory.Path() + "fly.log");
    ASSERT_TRUE(WaitUntil([&] { return fs::is_symlink(device); }, 20s));
    // Kept for two starts: the second gpsd must listen on the same port, the one address the
    // bridge was given, and read the same device.
    const std::vector<std::string> daemon{"/usr/sbin/gpsd",
                                          "-N",
                                          "-n",
                                          "-b",
                                          "-S",
                                          std::to_string(port),
                                          "-F",
                                          directory.Path() + "gpsd.sock",
                                          device};
    // Held by pointer so that it can be ended in mid-test; the feeder and the bridge are plain
    // objects and live to the end.
    auto gpsd = std::make_unique<Helper>(daemon, directory.Path() + "gpsd.log");
    ASSERT_TRUE(WaitUntil([&] { return IsListening(port); }, 20s));
    Helper bridge({GPS_TOOL_EXECUTABLE, "bridge", "--gpsd", "127.0.0.1:" + std::to_string(port),
                   "--link", directory.Path() + "COM6"},
                  log);
    ASSERT_TRUE(WaitUntil([&] { return fs::is_symlink(directory.Path() + "COM6"); }, 20s));
    const int line = open((directory.Path() + "COM6").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(line, 0);
    EXPECT_TRUE(WaitForText(line, "$GPGGA,", 20s)) << directory.Read("bridge.log").value_or("");

    gpsd.reset(); // gpsd goes away; the bridge and its line stay
    // Reads the log afresh on each call, so WaitUntil can poll it while the bridge is still
    // writing.
    const auto logHas = [&](const std::string& text) {
        return directory.Read("bridge.log").value_or("").find(text) != std::string::npos;
    };
    EXPECT_TRUE(WaitUntil([&] { return logHas("went away"); }, 20s))
        << directory.Read("bridge.log").value_or("");
    EXPECT_TRUE(fs::is_symlink(directory.Path() + "COM6"));

    // Started only after the wait for "went away", so the bridge has had time to notice the loss
    // before gpsd returns.
    gpsd = std::make_unique<Helper>(daemon, directory.Path() + "gpsd.log");
    EXPECT_TRUE(WaitUntil([&] { return logHas("again"); }, 20s))
        << directory.Read("bridge.log").value_or("");
    // Reads the descriptor opened before the outage: a reader that keeps COM6 open must get
    // sentences again without reopening it.
    EXPECT_TRUE(WaitForText(line, "$GPGGA,", 20s)) << directory.Read("bridge.log").value_or("");
    close(line);
}

} // namespace
