// A measurement, not a check: one receiver capture played at its line's
// byte rate, one burst a second as its GGA sentences group it, into the
// system's cycle on a real pseudo-terminal at real time,
// linked directly or through the bridge, with the cycle reading every 4 s
// as Start leaves it. It prints, per cycle, whether the view showed the fix.
// It runs only when asked (tests/tools/measure-captures.sh runs every
// capture both ways, in parallel, and prints the table):
//   TARNWHEEL_MEASURE_CAPTURE=path TARNWHEEL_MEASURE_MODE=direct|bridge
#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/system_state.h"
#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "gps/gga_fix.h"
#include "gps/serial_link.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

INT_PTR MeasuredCycleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    InitDrawSurface(&WindowDc, dialog);
    return message == WM_TIMER ? OnCycleTick(dialog, wParam) : FALSE;
}

pid_t StartTool(std::vector<std::string> arguments, const std::string& logPath) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

bool Exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void Stop(pid_t pid) {
    if (pid > 0 && kill(pid, SIGTERM) == 0) {
        waitpid(pid, nullptr, 0);
    }
}

bool WaitForLink(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
        if (fs::is_symlink(path)) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(CaptureMeasurement, CyclesOfOneCaptureAtItsByteRate) {
    const char* capture = std::getenv("TARNWHEEL_MEASURE_CAPTURE");
    const char* modeText = std::getenv("TARNWHEEL_MEASURE_MODE");
    if (capture == nullptr || modeText == nullptr) {
        GTEST_SKIP() << "a measurement; run tests/tools/measure-captures.sh";
    }
    const std::string mode = modeText;
    ASSERT_TRUE(mode == "direct" || mode == "bridge") << mode;

    ResetSystemState();
    TestBackend backend;
    backend.UseRealSerial(true);
    backend.SetDialogProc(MeasuredCycleProc);
    const std::wstring platformDirectory = backend.PlatformProgramDir();
    std::wcsncpy(ProgramDirectory, platformDirectory.c_str(), ProgramDirectoryCapacity - 1);
    backend.WriteProgramFile("port.txt", "Port\n6\nBaud\n4800\nParity\n0\nBits\n8\nStop\n0\n");
    const std::string directory = backend.ProgramDir();
    const std::string tool = GPS_TOOL_EXECUTABLE;

    pid_t bridge = -1;
    std::string replayLink = directory + "COM6";
    if (mode == "bridge") {
        replayLink = directory + "receiver";
    }
    const pid_t replay = StartTool(
        {tool, "replay", capture, "--pace-by-second", "--link", replayLink, "--baud", "4800"},
        directory + "replay.log");
    ASSERT_TRUE(WaitForLink(replayLink));
    if (mode == "bridge") {
        bridge = StartTool({tool, "bridge", "--input", replayLink, "--input-baud", "4800", "--link",
                            directory + "COM6"},
                           directory + "bridge.log");
        ASSERT_TRUE(WaitForLink(directory + "COM6"));
    }

    // Start: open and purge the port, wait a second, then a cycle at once
    // and every 4 s.
    ASSERT_TRUE(ReadPortFile(backend.Dialog()));
    ASSERT_TRUE(OpenSerialPort());
    WindowDc = GetDC(backend.Dialog());
    ViewScale = 8.0f;
    SetViewFromScale();
    ViewRect = RECT{0, 0, 240, 266};
    SkyRect = RECT{0, 0, 240, HorizonRow};
    GroundRect = RECT{0, HorizonRow, 240, 266};
    auto due = std::chrono::steady_clock::now() + 1s;

    // One letter a cycle: F the fix shown (the reference cross green); Q a
    // GGA read, without a fix; N no readable GGA at the start of the text;
    // - nothing read (the capture is silent there).
    std::string cycles;
    bool ended = false;
    while (!ended) {
        std::this_thread::sleep_until(due);
        due += 4s;
        ended = Exited(replay); // this cycle still reads the last bursts
        backend.Send(WM_TIMER, CycleTimer);
        bool green = false;
        for (int y = 0; y < 266 && !green; ++y) {
            for (int x = 0; x < 240 && !green; ++x) {
                green = backend.Pixel(x, y) == RGB(0, 128, 0);
            }
        }
        if (ended && SerialBytesRead == 0) {
            break; // the receiver has stopped: nothing was left to read
        }
        char seen = '-';
        if (SerialBytesRead > 0 && green) {
            seen = 'F';
        } else if (SerialBytesRead > 0) {
            // Read without its fix: a GGA without one (the receiver had
            // none), or no readable GGA at the start of the text at all.
            const GgaFixRecord kept = GgaFix;
            seen = ParseGga(CycleText) ? 'Q' : 'N';
            GgaFix = kept;
        }
        cycles += seen;
        std::fprintf(stderr, "cycle %zu: %4lu bytes %c  %.40ls\n", cycles.size(),
                     static_cast<unsigned long>(SerialBytesRead), cycles.back(), CycleText);
    }
    Stop(bridge);
    CloseSerialPort(6);
    ResetSystemState();
    const std::string afterFirst = cycles.substr(1);
    const bool everyCycle =
        !afterFirst.empty() && afterFirst.find_first_not_of('F') == std::string::npos;
    const bool ggaEveryCycle = afterFirst.find('N') == std::string::npos;
    std::printf("RESULT %s %s %s %s %zu/%zu %s\n", fs::path(capture).filename().c_str(),
                mode.c_str(), everyCycle ? "yes" : "no", ggaEveryCycle ? "yes" : "no",
                static_cast<std::size_t>(std::count(afterFirst.begin(), afterFirst.end(), 'F')),
                afterFirst.size(), cycles.c_str());
}

} // namespace
