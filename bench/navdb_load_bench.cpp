// Loading the navigation database at Start: 1000 waypoints and 200 zones of
// 25 vertices each, from files in the test backend's program directory.
#include "app/main_window.h"
#include "app/program_directory.h"
#include "app/system_state.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "platform/win_ui.h"
#include "support/test_backend.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Appends a space and the value with the given decimals.
void AppendNumber(std::string& text, double value, int decimals) {
    // The leading space separates the fields, so callers add none themselves. The precision is
    // passed as an argument through the asterisk.
    char number[32];
    std::snprintf(number, sizeof number, " %.*f", decimals, value);
    text += number;
}

// Plain points, every fifth an obstacle and every tenth an airfield with its
// runway, as a real file mixes them.
std::string WaypointFileText() {
    std::string text = "# name latitude longitude kind [elevation [runway ends]]\n";
    for (int i = 0; i < MaxWaypoints; ++i) {
        // The points form a grid, 40 to a column, so no two share a position: number 83 lies at
        // 45.15, 6.14.
        const double latitude = 45.0 + (i % 40) * 0.05;
        const double longitude = 6.0 + (i / 40) * 0.07;
        text += "WPT";
        text += std::to_string(i);
        AppendNumber(text, latitude, 4);
        AppendNumber(text, longitude, 4);
        // Tens are tested before fives, since every multiple of ten is also one of five. Ten
        // points thus hold one airfield, one obstacle (5, 15, 25 and so on) and eight plain
        // points.
        if (i % 10 == 0) {
            text += " A 1420";
            AppendNumber(text, latitude - 0.005, 4);
            AppendNumber(text, longitude - 0.01, 4);
            AppendNumber(text, latitude + 0.005, 4);
            AppendNumber(text, longitude + 0.01, 4);
        } else if (i % 5 == 0) {
            text += " O 2950";
        } else {
            text += " R";
        }
        text += "\n";
    }
    return text;
}

std::string ZoneFileText() {
    std::string text = "# name text text text class floor ceiling vertices\n";
    for (int i = 0; i < MaxZones; ++i) {
        text += "ZONE";
        text += std::to_string(i);
        text += " CTR NORTH INFO D 1500 4500";
        // Three decimals: 25 pairs of them fit in the 399 characters of a line.
        for (int k = 0; k < MaxZoneVertices; ++k) {
            // A pair such as " 45.000 6.000" takes 13 characters, so 25 pairs take 325 and, with
            // up to 34 before them, 359 in all. A fourth decimal would make it 409, too long for
            // the line.
            AppendNumber(text, 45.0 + i * 0.01 + k * 0.001, 3);
            AppendNumber(text, 6.0 + i * 0.01 - k * 0.001, 3);
        }
        text += "\n";
    }
    return text;
}

// Sets up the files and the program's global state for one benchmark. It must outlive the loads:
// the destructor body resets the state while backend_ still exists, as members are destroyed after
// it.
class NavdbFiles {
  public:
    NavdbFiles() {
        ResetSystemState();
        backend_.WriteProgramFile("waypoints.txt", WaypointFileText());
        backend_.WriteProgramFile("zones.txt", ZoneFileText());
        // ModulePath has to be filled before GetProgramDirectory, which takes it as its argument.
        GetModuleFileNameW(nullptr, ModulePath, ModulePathCapacity);
        GetProgramDirectory(ModulePath);
    }
    ~NavdbFiles() { ResetSystemState(); }
    // A copy's destructor would reset the global state while the first object is still in use.
    NavdbFiles(const NavdbFiles&) = delete;
    NavdbFiles& operator=(const NavdbFiles&) = delete;

  private:
    TestBackend backend_;
};

// Writing the files happens before the loop and is not timed. Nothing is reset between passes, so
// each load runs over the tables the last one left.
void BM_LoadWaypointsAndZones(benchmark::State& state) {
    NavdbFiles files;
    for (auto _ : state) {
        LoadWaypoints();
        LoadZones();
        benchmark::DoNotOptimize(WaypointTable.count);
        benchmark::DoNotOptimize(ZoneTable.count);
    }
    // Checked once, after the timing. The last zone's vertex count shows that its long line was
    // read to the end.
    if (WaypointTable.count != MaxWaypoints || ZoneTable.count != MaxZones ||
        ZoneTable.zone[MaxZones - 1].vertexCount != MaxZoneVertices) {
        state.SkipWithError("files did not load whole");
    }
}
BENCHMARK(BM_LoadWaypointsAndZones)->Unit(benchmark::kMillisecond);

// Times the waypoints alone, so that their share of the combined load can be told from that of the
// zones.
void BM_LoadWaypoints(benchmark::State& state) {
    NavdbFiles files;
    for (auto _ : state) {
        LoadWaypoints();
        benchmark::DoNotOptimize(WaypointTable.count);
    }
}
BENCHMARK(BM_LoadWaypoints)->Unit(benchmark::kMillisecond);

void BM_LoadZones(benchmark::State& state) {
    NavdbFiles files;
    for (auto _ : state) {
        LoadZones();
        benchmark::DoNotOptimize(ZoneTable.count);
    }
}
BENCHMARK(BM_LoadZones)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
