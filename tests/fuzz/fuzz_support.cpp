/*
 * Lays out a program directory for the fuzz targets, starts the program through its main dialog
 * and checks the global tables afterwards. A target writes the sample files, then status.txt and
 * its own input over them, and only then calls PressStart, because the start reads them.
 * CheckSystemState belongs after the input has been worked through and before ResetSystemState.
 * FuzzDirectory serves the targets that need a real directory without a TestBackend.
 */
#include "fuzz/fuzz_support.h"

#include "app/main_dialog.h"
#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "flightlog/raw_data.h"
#include "flightlog/takeoff_landing.h"
#include "gps/aircraft_state.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

void InitFuzzEnvironment(int* argc, char*** argv) {
    InitTestEnvironment(*argc, *argv);
}

// Binary mode keeps line ends as they are. A file that can't be opened gives an empty string.
std::string ReadSourceFile(const std::string& relativePath) {
    std::ifstream file(std::string(TARNWHEEL_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteSampleProgramDirectory(const TestBackend& backend) {
    static const char* const names[] = {"port.txt", "waypoints.txt", "zones.txt",
                                        "B0.txt",   "B1.txt",        "B2.txt"};
    // Read once per process, as a fuzz target lays the directory out anew for each input. The
    // contents keep the order of names, which the loop below relies on to pair them.
    static const std::vector<std::string> contents = [] {
        std::vector<std::string> read;
        for (const char* name : names) {
            read.push_back(ReadSourceFile(std::string("data/sample/") + name));
        }
        return read;
    }();
    for (std::size_t i = 0; i < contents.size(); ++i) {
        backend.WriteProgramFile(names[i], contents[i]);
    }
}

std::string StatusNaming(const TestBackend& backend, const char* routeFile, int nextPoint) {
    std::string path;
    for (const wchar_t c : backend.PlatformProgramDir()) {
        path += static_cast<char>(c); // the temporary directory's name is ASCII
    }
    // The file name follows the directory directly, so the directory has to end in a separator.
    return "Route\n" + path + routeFile + "\nNext wpt\n" + std::to_string(nextPoint) + "\n";
}

void PressStart(TestBackend& backend) {
    // The dialog procedure must be set before the messages are sent to it.
    backend.SetDialogProc(MainDialogProc);
    CyclePeriod = NavigationCyclePeriod;
    backend.Send(WM_INITDIALOG);
    backend.Send(WM_COMMAND, ControlStart);
}

namespace {

// The rule goes to stderr first, then the abort makes the fuzzer keep the input as a crash.
void Require(bool holds, const char* rule) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

} // namespace

void CheckSystemState() {
    Require(AircraftState.fixState == FixStateInitial || AircraftState.fixState == FixStateLost ||
                AircraftState.fixState == FixStateValid,
            "fix state 0, 1 or 4");
    Require(TransitionCountdown >= 0 && TransitionCountdown <= CountdownStart,
            "transition countdown 0 to 2");
    Require(RawDataCountdown >= 0 && RawDataCountdown <= CountdownStart,
            "raw data countdown 0 to 2");
    Require(TrackTrail.count >= 0 && TrackTrail.count <= MaxTrailPoints, "trail within 8000");
    Require(WaypointTable.count >= 0 && WaypointTable.count <= MaxWaypoints,
            "waypoints within 1000");
    Require(ZoneTable.count >= 0 && ZoneTable.count <= MaxZones, "zones within 200");
    for (int z = 0; z < ZoneTable.count; ++z) {
        Require(ZoneTable.zone[z].vertexCount >= 0 &&
                    ZoneTable.zone[z].vertexCount <= MaxZoneVertices,
                "vertices within 25");
    }
    // These limits are checked only for an active route. With two points the next point can only
    // be 1.
    if (ActiveRoute.active) {
        Require(ActiveRoute.count >= 2 && ActiveRoute.count <= MaxRoutePoints,
                "an active route of 2 to 100 points");
        Require(ActiveRoute.nextPoint >= 1 && ActiveRoute.nextPoint <= ActiveRoute.count - 1,
                "the next point on the route");
        for (int k = 0; k < ActiveRoute.count; ++k) {
            Require(ActiveRoute.waypoint[k] >= 0 && ActiveRoute.waypoint[k] < WaypointTable.count,
                    "route points in the waypoint table");
        }
    }
    Require(std::wcslen(CycleText) <= 1023, "cycle text within 1023 characters");
}

std::wstring WidenBytes(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Each byte becomes the character of the same value, 0xE9 giving U+00E9, with no UTF-8
        // decoding; zero bytes are kept.
        text += static_cast<wchar_t>(data[i]);
    }
    return text;
}

FuzzDirectory::FuzzDirectory() {
    // mkdtemp writes the final name over the X's, so this must be a writable array. On failure
    // path_ stays as it was.
    char pattern[] = "/tmp/tarnwheel-fuzz-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
        path_ = pattern;
    }
}

FuzzDirectory::~FuzzDirectory() {
    if (IsMade()) {
        std::error_code ignored;
        // The overload with an error code doesn't throw on a failed removal, which in a destructor
        // would end the process.
        std::filesystem::remove_all(path_, ignored);
    }
}

void FuzzDirectory::Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the caller goes on.
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
}
