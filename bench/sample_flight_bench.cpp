// The demo flight (route B1 of the sample data, as tarnwheel-gps flies it)
// through the program on the test backend, with the same raster as the
// window: time per cycle, over the whole flight; and what its first 100
// cycles in the air allocate and write (the take-off's logbook line and
// the raw data records included).
#include "allocation_counter.h"

#include "app/main_dialog.h"
#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/system_state.h"
#include "cycle_reads.h"
#include "flight_file.h"
#include "flightlog/airborne.h"
#include "flightlog/raw_data.h"
#include "platform/win_ui.h"
#include "route_points.h"
#include "support/test_backend.h"
#include "support/write_calls.h"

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

// The sample data written into the backend's program directory, and the
// demo flight's reads for it; none when the route does not load.
std::vector<std::string> SampleDirectoryReads(TestBackend& backend) {
    for (const char* name : SampleFiles) {
        backend.WriteProgramFile(name, SampleFile(name));
    }
    return DemoFlightReads(backend.ProgramDir());
}

void BM_CycleSampleFlight(benchmark::State& state) {
    TestBackend backend;
    const std::vector<std::string> reads = SampleDirectoryReads(backend);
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

// Heap allocations and write calls of the cycles from the take-off on,
// 100 of them in the air, counted only while the cycles run. Each append
// (a raw data record, the logbook line) should be one write.
void BM_FlyingCycles(benchmark::State& state) {
    constexpr int FlyingCycles = 100;
    TestBackend backend;
    const std::vector<std::string> reads = SampleDirectoryReads(backend);
    if (reads.empty()) {
        state.SkipWithError("the sample route did not load");
        return;
    }
    long allocations = 0;
    long writes = 0;
    long appends = 0;
    int flying = 0;
    for (auto _ : state) {
        StartProgram(backend, false);
        allocations = 0;
        writes = 0;
        appends = 0;
        flying = 0;
        for (std::size_t next = 0; next < reads.size() && flying < FlyingCycles; ++next) {
            backend.QueueSerialChunk(reads[next]);
            if (next > 0) {
                backend.TickTimer(CycleTimer);
            }
            const bool wasAirborne = Airborne;
            const int trail = TrackTrail.count;
            const long writesBefore = WriteCalls();
            const long before = HeapAllocations.load();
            backend.DeliverPosted();
            const long allocated = HeapAllocations.load() - before;
            const long written = WriteCalls() - writesBefore;
            if (Airborne || wasAirborne) {
                ++flying;
                allocations += allocated;
                writes += written;
                appends += (TrackTrail.count != trail ? 1 : 0) + (Airborne != wasAirborne ? 1 : 0);
            }
        }
        state.PauseTiming();
        backend.Send(WM_COMMAND, IDOK);
        ResetSystemState();
        state.ResumeTiming();
    }
    state.counters["flying cycles"] = flying;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["appends"] = static_cast<double>(appends);
    if (appends > 0 && WriteCalls() >= 0) {
        state.counters["writes/append"] =
            static_cast<double>(writes) / static_cast<double>(appends);
    }
    if (flying < FlyingCycles) {
        state.SkipWithError("the demo flight has fewer cycles in the air");
    }
}
BENCHMARK(BM_FlyingCycles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
