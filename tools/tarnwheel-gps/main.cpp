// tarnwheel-gps: a GPS receiver on a pseudo-terminal, for the demo, the tests and
// the pilot at the desk. It flies a route of a program directory, plays back
// a recording, or passes a real receiver on, writing NMEA into the line that
// the system opens as its serial port.
#include "bridge_run.h"
#include "flight_file.h"
#include "fly.h"
#include "gpsd_client.h"
#include "input_lines.h"
#include "input_quote.h"
#include "line_pace.h"
#include "option_reader.h"
#include "options.h"
#include "render.h"
#include "replay.h"
#include "route_points.h"
#include "sim_terminal.h"
#include "stop_signal.h"

#include "platform/device_entry.h"
#include "platform/file_replace.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "tarnwheel-gps: %s\n", message.c_str());
    return 1;
}

// The pointer to --help, unless the line already names the option meant.
bool SpeedOf(int baud, speed_t* speed) {
    switch (baud) {
    case 4800:
        *speed = B4800;
        return true;
    case 9600:
        *speed = B9600;
        return true;
    case 19200:
        *speed = B19200;
        return true;
    case 38400:
        *speed = B38400;
        return true;
    case 57600:
        *speed = B57600;
        return true;
    case 115200:
        *speed = B115200;
        return true;
    default:
        return false;
    }
}

// The receiver of the bridge: standard input, or a device set to raw at its
// own rate (a file or pipe is read as it is).
int OpenInput(const SimOptions& options, std::string* error) {
    if (options.input == "-") {
        return STDIN_FILENO;
    }
    // Non-blocking, so that a line waiting for its carrier cannot hang the
    // open; the bridge polls before it reads.
    const int fd = open(options.input.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = "cannot open " + options.input + ": " + std::strerror(errno);
        return -1;
    }
    if (!isatty(fd)) {
        return fd;
    }
    termios settings{};
    speed_t speed = B4800;
    if (!SpeedOf(options.inputBaud, &speed)) {
        *error = "--input-baud: 4800, 9600, 19200, 38400, 57600 or 115200";
    } else if (tcgetattr(fd, &settings) != 0) {
        *error = "cannot read the settings of " + options.input;
    } else {
        cfmakeraw(&settings);
        cfsetispeed(&settings, speed);
        cfsetospeed(&settings, speed);
        settings.c_cflag |= CLOCAL | CREAD;
        if (tcsetattr(fd, TCSANOW, &settings) == 0) {
            return fd;
        }
        *error = "cannot set up " + options.input;
    }
    close(fd);
    return -1;
}

// The line, linked where asked. False with a message printed.
bool OpenLine(const SimOptions& options, SimTerminal* terminal) {
    std::string error;
    if (!terminal->Open(&error)) {
        Fail(error);
        return false;
    }
    if (options.link.empty()) {
        std::printf("receiver on %s\n", terminal->SlavePath().c_str());
        return true;
    }
    std::string replaced;
    if (!terminal->Link(options.link, &replaced, &error)) {
        Fail(error);
        return false;
    }
    if (!replaced.empty()) {
        std::printf("replaced the link %s -> %s, put back at the end\n", options.link.c_str(),
                    replaced.c_str());
    }
    std::printf("receiver on %s, linked as %s\n", terminal->SlavePath().c_str(),
                options.link.c_str());
    return true;
}

int WriteFlightFile(const std::string& path, const std::vector<FlightSample>& plan,
                    const FlySettings& settings);

int RunFly(const SimOptions& options, std::FILE* log) {
    std::vector<RoutePoint> route;
    std::string error;
    if (!LoadRoutePoints(options.directory, options.route, &route, &error)) {
        return Fail(error);
    }
    const double lowest = LowestCruiseAltitude(route);
    if (options.flight.cruiseAltitudeFeet < lowest) {
        std::printf("cruise altitude %.0f ft lies less than 1000 ft above an airfield of the "
                    "route: flying at %.0f ft\n",
                    options.flight.cruiseAltitudeFeet, lowest);
    }
    const std::vector<FlightSample> plan = PlanFlight(route, options.flight);
    FlySettings settings{};
    settings.startUtc =
        options.startTimeOfDay < 0 ? std::time(nullptr) : TodayAt(options.startTimeOfDay);
    settings.geoidSeparation = options.geoidSeparation;
    settings.outageSeconds = options.outageSeconds;
    settings.outageStart = options.outageStart >= 0
                               ? options.outageStart
                               : DefaultOutageStart(plan, options.outageSeconds);
    settings.outageKind = options.outageKind;
    settings.hold = options.hold;
    settings.timeScale = options.timeScale;
    if (!options.outFile.empty()) {
        return WriteFlightFile(options.outFile, plan, settings);
    }
    SimTerminal terminal;
    if (!OpenLine(options, &terminal)) {
        return 1;
    }
    if (options.waitForReader) {
        settings.lineWasRead = [&terminal] { return terminal.LineWasRead(); };
    }
    std::printf("flight of %zu s along %zu points, %s to %s\n", plan.size(), route.size(),
                route.front().name.c_str(), route.back().name.c_str());
    LineWriter writer(terminal.MasterFd(), options.baud, options.timeScale, options.atOnce);
    if (FlyPlan(plan, route, settings, writer, log)) {
        std::printf("flight complete\n");
    }
    return 0;
}

int WriteFlightFile(const std::string& path, const std::vector<FlightSample>& plan,
                    const FlySettings& settings) {
    // Made in memory, then written whole through the safe rewrite.
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* text = open_memstream(&bytes, &size);
    if (text == nullptr) {
        return Fail("cannot write " + path + ": " + std::strerror(errno));
    }
    const bool made = WriteFlight(plan, settings, text);
    const bool closed = std::fclose(text) == 0;
    int errorNumber = 0;
    const bool written =
        made && closed && ReplaceFileWhole(path.c_str(), bytes, size, &errorNumber);
    std::free(bytes);
    if (!written) {
        return Fail("cannot write " + path +
                    (errorNumber != 0 ? std::string(": ") + std::strerror(errorNumber) : ""));
    }
    std::printf("flight of %zu s written to %s\n", plan.size(), path.c_str());
    return 0;
}

int RunReplay(const SimOptions& options, std::FILE* log) {
    // "-": standard input, played as it comes (a pipe has no size to stop at).
    const bool standardInput = options.file == "-";
    std::string refusal;
    if (!standardInput &&
        !InputLines().Open(options.file, "an NMEA recording", InputContent::Recording, &refusal)) {
        std::fprintf(stderr, "tarnwheel-gps: %s\n", PrintableLine(refusal).c_str());
        return 2;
    }
    std::FILE* input = standardInput ? stdin : std::fopen(options.file.c_str(), "rb");
    if (input == nullptr) {
        return Fail("cannot open " + options.file + ": " + std::strerror(errno));
    }
    // The size now: what the program appends while the replay runs (its
    // raw-data.txt records what it is sent) is not played back to it again.
    const long long endOffset = SizeWhenOpened(input);
    if (options.timeScale != 1.0) {
        std::printf("time scale %g: run tarnwheel with the same scale, "
                    "TARNWHEEL_TIME_SCALE=%g tarnwheel, or its cycles will not keep pace\n",
                    options.timeScale, options.timeScale);
    }
    SimTerminal terminal;
    if (!OpenLine(options, &terminal)) {
        if (!standardInput) {
            std::fclose(input);
        }
        return 1;
    }
    LineWriter writer(terminal.MasterFd(), options.baud, options.timeScale, options.atOnce);
    ReplayOptions replay;
    replay.endOffset = endOffset;
    replay.paceBySecond = options.paceBySecond;
    replay.timeScale = options.timeScale;
    if (Replay(input, writer, replay, log)) {
        // The last burst is still on the line until the system's next read,
        // at most one 4-second cycle away.
        terminal.WaitUntilDrained(5.0 / options.timeScale);
        std::printf("replay complete\n");
    }
    if (!standardInput) {
        std::fclose(input);
    }
    return 0;
}

// gpsd as the receiver. A daemon that cannot be reached at the start is an
// error (a wrong address shows at once); one that goes away later, or falls
// silent without answering, is called again every two seconds, while the
// line to the system stays up.
int RunGpsdBridge(const SimOptions& options, int fd, BridgeRun* run) {
    constexpr double RetrySeconds = 2.0;
    std::string error;
    std::printf("reading gpsd at %s:%s\n", options.gpsdHost.c_str(), options.gpsdPort.c_str());
    for (;;) {
        const StreamEnd end = run->Pump(fd, BridgeInput::Gpsd, &error);
        close(fd);
        if (end == StreamEnd::Stopped) {
            return 0;
        }
        if (end == StreamEnd::Silent) {
            std::fprintf(stderr,
                         "tarnwheel-gps: gpsd at %s:%s sent nothing for %.0f s and did not "
                         "answer; calling it again every %.0f s\n",
                         options.gpsdHost.c_str(), options.gpsdPort.c_str(), GpsdSilentSeconds,
                         RetrySeconds);
        } else {
            std::printf("gpsd at %s:%s went away%s%s; calling it again every %.0f s\n",
                        options.gpsdHost.c_str(), options.gpsdPort.c_str(),
                        end == StreamEnd::Failed ? ": " : "",
                        end == StreamEnd::Failed ? error.c_str() : "", RetrySeconds);
        }
        fd = -1;
        while (fd < 0) {
            if (!SleepUntil(MonotonicSeconds() + RetrySeconds)) {
                return 0;
            }
            fd = ConnectGpsd(options.gpsdHost, options.gpsdPort, &error);
        }
        std::printf("reading gpsd at %s:%s again\n", options.gpsdHost.c_str(),
                    options.gpsdPort.c_str());
    }
}

// A receiver device (a terminal): pulled out, it is opened again at the same
// path every second until it is back, while the line to the system stays up,
// so that plugging it in again in flight needs nothing else. A closed
// pseudo-terminal's number goes at once to the next one opened, someone
// else's, so a pseudo-terminal is taken again only behind an entry made anew
// (a new link, as socat makes). A file or standard input ends the bridge at
// its end.
int RunDeviceBridge(const SimOptions& options, int fd, BridgeRun* run) {
    constexpr double RetrySeconds = 1.0;
    std::string error;
    EntryIdentity opened{};
    IdentifyEntry(options.input.c_str(), &opened);
    for (;;) {
        const StreamEnd end = run->Pump(fd, BridgeInput::Terminal, &error);
        close(fd);
        if (end == StreamEnd::Stopped) {
            return 0;
        }
        std::printf("the receiver at %s went away%s%s; opening it again every %.0f s\n",
                    options.input.c_str(), end == StreamEnd::Failed ? ": " : "",
                    end == StreamEnd::Failed ? error.c_str() : "", RetrySeconds);
        fd = -1;
        while (fd < 0) {
            if (!SleepUntil(MonotonicSeconds() + RetrySeconds)) {
                return 0;
            }
            EntryIdentity entry{};
            IdentifyEntry(options.input.c_str(), &entry);
            if (SameEntry(entry, opened) && LeadsToPseudoTerminal(options.input.c_str())) {
                continue;
            }
            fd = OpenInput(options, &error);
            if (fd >= 0) {
                opened = entry;
            }
        }
        std::printf("reading the receiver at %s again\n", options.input.c_str());
    }
}

int RunBridgeMode(const SimOptions& options, std::FILE* log) {
    BridgeOptions bridge;
    bridge.timeScale = options.timeScale;
    std::string error;
    // The receiver first, so that one that cannot be read makes no link.
    int input = -1;
    if (options.gpsd) {
        input = ConnectGpsd(options.gpsdHost, options.gpsdPort, &error);
    } else {
        input = OpenInput(options, &error);
    }
    if (input < 0) {
        return Fail(error);
    }
    int result = 1;
    {
        SimTerminal terminal;
        if (OpenLine(options, &terminal)) {
            BridgeRun run(terminal.MasterFd(), bridge, log);
            if (options.gpsd) {
                result = RunGpsdBridge(options, input, &run);
                input = -1; // closed there
            } else if (input != STDIN_FILENO && isatty(input)) {
                result = RunDeviceBridge(options, input, &run);
                input = -1; // closed there
            } else {
                result = run.Pump(input, BridgeInput::Stream, &error) != StreamEnd::Failed
                             ? 0
                             : Fail(error);
            }
        }
    }
    if (input >= 0 && input != STDIN_FILENO) {
        close(input);
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    // One line at a time also into a file or pipe, for whoever follows it.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tarnwheel-gps %s\n", TARNWHEEL_VERSION);
        return 0;
    }
    std::string error;
    if (argc >= 2 && std::strcmp(argv[1], "render") == 0) {
        RenderOptions render;
        if (!ParseRenderOptions(argc, argv, &render, &error)) {
            std::fprintf(stderr, "tarnwheel-gps: %s%s\n", error.c_str(), TryHelpAfter(error));
            return 2;
        }
        if (render.help) {
            std::fputs(UsageText(), stdout);
            return 0;
        }
        return RunRender(render, argc, argv);
    }
    SimOptions options;
    if (!ParseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "tarnwheel-gps: %s%s\n", error.c_str(), TryHelpAfter(error));
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    InstallStopHandlers();
    std::FILE* log = options.quiet ? nullptr : stdout;
    switch (options.mode) {
    case SimMode::Fly:
        return RunFly(options, log);
    case SimMode::Replay:
        return RunReplay(options, log);
    case SimMode::Bridge:
        return RunBridgeMode(options, log);
    }
    return 0;
}
