// The demo flight (route B1 of the sample data, as tarnwheel-gps flies it)
// through the program on the test backend, with the same raster as the
// window: time per cycle, over the whole flight. bench/cycle_cpu.sh sets
// the real program's CPU per cycle under Xvfb against it.
#include "app/main_dialog.h"
#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/system_state.h"
#include "cycle_reads.h"
#include "flight_file.h"
#include "platform/win_ui.h"
#include "route_points.h"
#include "support/test_backend.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const SampleFiles[] = {"port.txt", "waypoints.txt", "zones.txt", "B1.txt"};

std::string SampleFile(const std::string& name) {
    std::ifstream file(std::string(TARNWHEEL_SOURCE_DIR) + "/data/sample/" + name,
                       std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The reads of the demo flight, cut as the real program reads them.
std::vector<std::string> DemoFlightReads(const std::string& directory) {
    std::vector<RoutePoint> route;
    std::string error;
    if (!LoadRoutePoints(directory, "B1.txt", &route, &error)) {
        return {};
    }
    FlightOptions options;
    options.cruiseAltitudeFeet = 3500.0;
    FlySettings settings{};
    settings.startUtc = 9 * 3600;
    settings.geoidSeparation = -32.0;
    settings.outageKind = OutageKind::NoFix;
    settings.timeScale = 1.0;
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* log = open_memstream(&text, &size);
    WriteFlight(PlanFlight(route, options), settings, log);
    std::fclose(log);
    std::FILE* input = fmemopen(text, size, "rb");
    std::vector<std::string> reads = CycleReads(input, RecordingKind::ReceiverLog, SerialReadSize);
    std::fclose(input);
    std::free(text);
    return reads;
}

// Start pressed in the main dialog, the route restored from status.txt;
// the run before ended with Done.
void StartProgram(TestBackend& backend, bool running) {
    if (running) {
        backend.Send(WM_COMMAND, IDOK);
    }
    ResetSystemState();
    backend.SetDialogProc(MainDialogProc);
    CyclePeriod = NavigationCyclePeriod;
    backend.Send(WM_INITDIALOG);
    const std::wstring route = backend.PlatformProgramDir() + L"B1.txt";
    backend.WriteProgramFile("status.txt", "Route\n" + std::string(route.begin(), route.end()) +
                                               "\nNext wpt\n0\n");
    backend.Send(WM_COMMAND, ControlStart);
}

void BM_CycleSampleFlight(benchmark::State& state) {
    TestBackend backend;
    for (const char* name : SampleFiles) {
        backend.WriteProgramFile(name, SampleFile(name));
    }
    const std::vector<std::string> reads = DemoFlightReads(backend.ProgramDir());
    if (reads.empty()) {
        state.SkipWithError("the sample route did not load");
        return;
    }
    StartProgram(backend, false);
    std::size_t next = 0;
    for (auto _ : state) {
        if (next == reads.size()) {
            state.PauseTiming();
            StartProgram(backend, true);
            next = 0;
            state.ResumeTiming();
        }
        backend.QueueSerialChunk(reads[next]);
        ++next;
        // The first cycle is the one Start posted.
        if (next > 1) {
            backend.TickTimer(CycleTimer);
        }
        backend.DeliverPosted();
    }
    state.counters["cycles/flight"] = static_cast<double>(reads.size());
    if (!backend.Boxes().empty()) {
        state.SkipWithError("the program showed a message box");
    }
    backend.Send(WM_COMMAND, IDOK);
    ResetSystemState();
}
BENCHMARK(BM_CycleSampleFlight)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
