// The tarnwheel-gps program on a real pseudo-terminal: the link it makes and
// refuses to make, what a reader of the link receives, and a clean end on
// SIGINT and SIGTERM that takes the link away.
#include "sim_terminal.h"

#include "sample_directory.h"
#include "support/nmea_sentence.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string LinkTarget(const fs::path& path) {
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    return error ? std::string() : target.string();
}

class SimTerminalLink : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarnwheel-gps-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        std::string error;
        ASSERT_TRUE(terminal.Open(&error)) << error;
    }
    void TearDown() override {
        terminal.Unlink();
        fs::remove_all(directory);
    }

    fs::path directory;
    SimTerminal terminal;
};

TEST_F(SimTerminalLink, CreatesOrReplacesOnlySymbolicLinks) {
    const fs::path link = directory / "COM6";
    std::string replaced;
    std::string error;
    ASSERT_TRUE(terminal.Link(link.string(), &replaced, &error)) << error;
    EXPECT_EQ(LinkTarget(link), terminal.SlavePath());
    EXPECT_EQ(replaced, "");

    terminal.Unlink();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));

    // A link to the pilot's receiver is replaced for the while and put back
    // as it was written, relative or not.
    for (const char* target : {"/dev/ttyACM0", "../by-id/usb-receiver"}) {
        fs::create_symlink(target, link);
        ASSERT_TRUE(terminal.Link(link.string(), &replaced, &error)) << error;
        EXPECT_EQ(replaced, target);
        EXPECT_EQ(LinkTarget(link), terminal.SlavePath());
        terminal.Unlink();
        EXPECT_EQ(LinkTarget(link), target);
        fs::remove(link);
    }

    // A file or a directory is somebody's data: left alone.
    std::ofstream(directory / "COM5") << "keep me";
    fs::create_directory(directory / "COM4");
    for (const char* name : {"COM5", "COM4"}) {
        EXPECT_FALSE(terminal.Link((directory / name).string(), &replaced, &error)) << name;
        EXPECT_NE(error.find("not a symbolic link"), std::string::npos) << error;
    }
    std::ifstream kept(directory / "COM5");
    std::string contents;
    std::getline(kept, contents);
    EXPECT_EQ(contents, "keep me");
    EXPECT_TRUE(fs::is_directory(directory / "COM4"));
    // Nothing left behind beside them either.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 2);
}

TEST_F(SimTerminalLink, UnlinkLeavesALinkThatPointsElsewhereSinceAlone) {
    const fs::path link = directory / "COM6";
    std::string replaced;
    std::string error;
    ASSERT_TRUE(terminal.Link(link.string(), &replaced, &error)) << error;
    fs::remove(link);
    fs::create_symlink("/dev/ttyUSB0", link);
    terminal.Unlink();
    EXPECT_EQ(LinkTarget(link), "/dev/ttyUSB0");
}

// The program as a child process, its output in a file.
class SimProgram : public SampleDirectory {
  protected:
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        SampleDirectory::TearDown();
    }

    void Start(const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        std::string program = GPS_TOOL_EXECUTABLE;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const std::string log = backend.ProgramDir() + "tarnwheel-gps.log";
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    std::optional<int> WaitForExit(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    std::string Log() const { return backend.ReadProgramFile("tarnwheel-gps.log"); }

    pid_t pid = -1;
};

bool WaitForLink(const fs::path& link) {
    for (int i = 0; i < 500; ++i) {
        if (!LinkTarget(link).empty()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Reads from the device until what arrived meets the condition, or at most
// for the time (a far limit: a busy machine may be slow).
template <typename Condition>
std::string ReadUntil(int fd, Condition condition, std::chrono::milliseconds time = 20s) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (!condition(received) && std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 10) == 1) {
            char buffer[1024];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            received.append(buffer, static_cast<std::size_t>(got));
        }
    }
    return received;
}

TEST_F(SimProgram, SendsBurstsThatBeginWithGgaAndEndsCleanlyOnASignal) {
    const fs::path link = fs::path(backend.ProgramDir()) / "COM6";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Start({"fly", "--dir", backend.ProgramDir(), "--route", "B1.txt", "--link", link.string(),
               "--time-scale", "10", "--time", "09:05", "--hold"});
        ASSERT_TRUE(WaitForLink(link)) << Log();
        const int fd = open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        tcflush(fd, TCIFLUSH);
        // Bursts, each led by its GGA sentence: the fifth one begun, so four
        // are whole.
        const auto bursts = [](const std::string& text) {
            std::vector<std::size_t> starts;
            for (std::size_t at = text.find("$GPGGA,"); at != std::string::npos;
                 at = text.find("$GPGGA,", at + 1)) {
                starts.push_back(at);
            }
            return starts;
        };
        const std::string received = ReadUntil(fd, [&](const std::string& text) {
            const std::vector<std::size_t> starts = bursts(text);
            return starts.size() >= 5;
        });
        close(fd);
        const std::vector<std::size_t> starts = bursts(received);
        ASSERT_GE(starts.size(), 5u) << received;
        // One burst a second of the flight's clock (at ten times the pace,
        // a tenth of a second apart): the time fields 09:0m:ss of
        // consecutive bursts follow one another.
        int previous = -1;
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            const std::string time = received.substr(starts[i] + 7, 6);
            EXPECT_EQ(time.compare(0, 3, "090"), 0) << time;
            const int seconds = std::stoi(time.substr(2, 2)) * 60 + std::stoi(time.substr(4, 2));
            if (previous >= 0) {
                EXPECT_GT(seconds, previous) << time;
            }
            previous = seconds;
        }

        ASSERT_EQ(kill(pid, signal), 0);
        EXPECT_EQ(WaitForExit(20s), std::optional<int>(0)) << Log();
        EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link stayed behind";
        EXPECT_NE(Log().find("  still  "), std::string::npos) << Log(); // a line a second
    }
}

// The link of the pilot's own receiver, replaced for a flight at the desk,
// is there again after it however the flight ends.
TEST_F(SimProgram, FlyPutsBackTheLinkItReplaced) {
    const fs::path link = fs::path(backend.ProgramDir()) / "COM6";
    for (const int signal : {SIGTERM, SIGINT, 0}) {
        SCOPED_TRACE(signal);
        fs::create_symlink("/dev/ttyACM0", link);
        Start({"fly", "--dir", backend.ProgramDir(), "--route", "B1.txt", "--link", link.string(),
               "--time-scale", signal == 0 ? "1000" : "10", "--time", "09:05", "--quiet"});
        if (signal != 0) {
            // Stopped once the line is linked in its place.
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (LinkTarget(link) == "/dev/ttyACM0" &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(10ms);
            }
            ASSERT_EQ(LinkTarget(link).compare(0, 9, "/dev/pts/"), 0) << Log();
            ASSERT_EQ(kill(pid, signal), 0);
        }
        EXPECT_EQ(WaitForExit(60s), std::optional<int>(0)) << Log();
        EXPECT_EQ(LinkTarget(link), "/dev/ttyACM0") << Log();
        EXPECT_NE(Log().find("replaced the link " + link.string() + " -> /dev/ttyACM0"),
                  std::string::npos)
            << Log();
        if (signal == 0) {
            EXPECT_NE(Log().find("flight complete"), std::string::npos) << Log();
        }
        fs::remove(link);
    }
}

TEST_F(SimProgram, WaitsForTheSystemToReadTheLineBeforeItFlies) {
    const fs::path link = fs::path(backend.ProgramDir()) / "COM6";
    Start({"fly", "--dir", backend.ProgramDir(), "--route", "B1.txt", "--link", link.string(),
           "--time-scale", "10", "--still", "0", "--wait-for-reader"});
    ASSERT_TRUE(WaitForLink(link)) << Log();
    const auto logged = [this](const char* text) { return Log().find(text) != std::string::npos; };
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!logged("waiting for the system to read the line") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(logged("waiting for the system to read the line")) << Log();
    EXPECT_FALSE(logged("  taxi  ")) << Log();

    // The system's Start: open, purge, then a read every cycle; the flight
    // begins once the line is read.
    const int fd = open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    tcflush(fd, TCIFLUSH);
    ReadUntil(fd, [&](const std::string&) { return logged("  taxi  "); });
    close(fd);
    EXPECT_TRUE(logged("  taxi  ")) << Log();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(20s), std::optional<int>(0)) << Log();
}

TEST_F(SimProgram, RefusesToReplaceAFileAndFailsForABadRoute) {
    backend.WriteProgramFile("COM6", "not a link");
    Start({"fly", "--dir", backend.ProgramDir(), "--route", "B1.txt", "--link",
           backend.ProgramDir() + "COM6"});
    EXPECT_EQ(WaitForExit(5s), std::optional<int>(1));
    EXPECT_NE(Log().find("not a symbolic link"), std::string::npos) << Log();
    EXPECT_EQ(backend.ReadProgramFile("COM6"), "not a link");

    const std::string link = backend.ProgramDir() + "COM7";
    for (const char* route : {"B0.txt", "B9.txt"}) {
        Start({"fly", "--dir", backend.ProgramDir(), "--route", route, "--link", link});
        EXPECT_EQ(WaitForExit(5s), std::optional<int>(1)) << route;
        EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << route;
    }
    EXPECT_NE(Log().find("B9.txt"), std::string::npos) << Log();
}

// A GGA sentence of the given second after noon, as the program records it.
std::string RecordedGga(int second) {
    char body[96];
    std::snprintf(body, sizeof body,
                  "GPGGA,12%02d%02d,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,", second / 60,
                  second % 60);
    return FramedSentence(body);
}

TEST_F(SimProgram, BridgeOpensAPulledReceiverAgainWhenItIsBack) {
    const fs::path receiverLink = fs::path(backend.ProgramDir()) / "receiver";
    const fs::path link = fs::path(backend.ProgramDir()) / "COM6";
    auto receiver = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(receiver->IsOpen());
    fs::create_symlink(receiver->SlavePath(), receiverLink);
    Start({"bridge", "--input", receiverLink.string(), "--link", link.string()});
    ASSERT_TRUE(WaitForLink(link)) << Log();
    const int fd = open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // A fix sent again and again until the bridge passes it on.
    const auto passes = [fd](const PseudoTerminal& from, int second) {
        const std::string gga = GgaSentence(second, 48.1173, 11.5167);
        const std::string passed = "$GPGGA," + gga.substr(7, 6);
        std::string received;
        for (int attempt = 0; attempt < 100 && received.find(passed) == std::string::npos;
             ++attempt) {
            from.Send(gga);
            received += ReadUntil(
                fd, [&](const std::string& text) { return text.find(passed) != std::string::npos; },
                200ms);
        }
        return received.find(passed) != std::string::npos;
    };
    ASSERT_TRUE(passes(*receiver, 43200)) << Log();

    receiver.reset(); // pulled out: its node goes, the link dangles
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (Log().find("went away") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(Log().find("went away"), std::string::npos) << Log();

    const PseudoTerminal back; // plugged in again, behind a new link
    fs::remove(receiverLink);
    fs::create_symlink(back.SlavePath(), receiverLink);
    EXPECT_TRUE(passes(back, 43260)) << Log();
    EXPECT_NE(Log().find("reading the receiver at"), std::string::npos) << Log();
    close(fd);
}

// How often the process has gone to sleep of its own accord (all threads).
long long VoluntarySwitches(pid_t pid) {
    long long total = 0;
    for (const fs::directory_entry& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                total += std::stoll(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

TEST_F(SimProgram, BridgeSleepsWhileItsReceiverIsSilent) {
    const fs::path receiverLink = fs::path(backend.ProgramDir()) / "receiver";
    const fs::path link = fs::path(backend.ProgramDir()) / "COM6";
    const PseudoTerminal receiver;
    ASSERT_TRUE(receiver.IsOpen());
    fs::create_symlink(receiver.SlavePath(), receiverLink);
    Start({"bridge", "--input", receiverLink.string(), "--link", link.string(), "--quiet"});
    ASSERT_TRUE(WaitForLink(link)) << Log();
    const int fd = open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    receiver.Send(GgaSentence(43200, 48.1173, 11.5167));
    ReadUntil(fd, [](const std::string& text) { return text.find("\r\n") != std::string::npos; });
    close(fd);
    // Nothing comes and nothing is due: no wakeup at all, where a bridge
    // that looks every tenth of a second wakes fifteen times.
    const long long before = VoluntarySwitches(pid);
    std::this_thread::sleep_for(1500ms);
    EXPECT_LE(VoluntarySwitches(pid) - before, 1);
}

TEST_F(SimProgram, ReplayOfAFileThatGrowsStopsAtItsFirstSizeAndNamesTheTimeScale) {
    // The running program's raw-data.txt: it records what the replay sends
    // it, so the file grows while it is played. Longer than a read of the
    // replay's input, so that the growth lies ahead of what it has read.
    std::string recorded;
    for (int second = 0; second < 120; ++second) {
        recorded += RecordedGga(second);
    }
    const std::string recording = backend.ProgramDir() + "raw-data.txt";
    backend.WriteProgramFile("raw-data.txt", recorded);
    const fs::path link = fs::path(backend.ProgramDir()) / "COM6";
    Start({"replay", recording, "--link", link.string(), "--time-scale", "50", "--quiet"});
    ASSERT_TRUE(WaitForLink(link)) << Log();
    const int fd = open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // The first burst is out: the replay has the file open.
    std::string received = ReadUntil(
        fd, [](const std::string& text) { return text.find("\r\n") != std::string::npos; });
    ASSERT_NE(received.find("\r\n"), std::string::npos) << Log();
    {
        std::ofstream append(recording, std::ios::app | std::ios::binary);
        for (int second = 0; second < 120; ++second) {
            append << RecordedGga(second); // the times would go backwards
        }
    }
    std::optional<int> exit;
    while (!exit) {
        received += ReadUntil(
            fd, [](const std::string&) { return false; }, 50ms);
        exit = WaitForExit(10ms);
        ASSERT_LT(received.size(), 4 * recorded.size());
    }
    received += ReadUntil(
        fd, [](const std::string&) { return false; }, 50ms);
    close(fd);
    EXPECT_EQ(exit, std::optional<int>(0)) << Log();
    EXPECT_EQ(received.size(), recorded.size());
    EXPECT_TRUE(received == recorded);
    const std::string log = Log();
    EXPECT_EQ(log.substr(0, log.find('\n')),
              "time scale 50: run tarnwheel with the same scale, TARNWHEEL_TIME_SCALE=50 "
              "tarnwheel, or its cycles will not keep pace");
}

} // namespace
