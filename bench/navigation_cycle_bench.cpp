// Navigation cycles through the test backend: on the plain sentence with
// empty tables, and with full tables (1000 waypoints ahead, 200 zones of 25
// vertices near the aircraft, a route). Each reports the heap allocations
// per cycle: with the Qt raster (the platform's) and with a raster that draws
// nothing (what the system's own code allocates). The full-table cycle's
// drawing calls are also replayed into a bare buffer, the reference for the
// raster's share.
#include "allocation_counter.h"
#include "bare_buffer.h"

#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/system_state.h"
#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "gps/serial_link.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "platform/draw_target.h"
#include "support/test_backend.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cwchar>
#include <string>

namespace {

// These must agree with the position in Sentence(): 5742.000 is 57 degrees and 42 / 60, so 57.7,
// and 01154.000 is 11 + 54 / 60, so 11.9. FillTables places everything relative to them.
constexpr double Latitude = 57.7;
constexpr double Longitude = 11.9;

// A raster that draws nothing, to leave only the system's own work.
class NullTarget : public DrawTarget {
  public:
    // The device's client area, 320 - 2 * 26 = 268 rows, as bench/window_floor.cpp works it out.
    int Width() const override { return 240; }
    int Height() const override { return 268; }
    void Fill(int, int, int, int, COLORREF) override {}
    void Line(int, int, int, int, COLORREF, int, int) override {}
    void Text(int, int, const wchar_t*, int) override {}
    COLORREF Pixel(int, int) const override { return 0; }
};

// The same position every cycle, so the aircraft stands still. The closing line feed is the byte
// that OnCycleTick drops.
std::string Sentence() {
    return "$GPGGA,123519,5742.000,N,01154.000,E,1,08,0.9,500.0,M,46.9,M,,*47\r\n";
}

void FillTables() {
    WaypointTable.count = MaxWaypoints;
    for (int i = 0; i < MaxWaypoints; ++i) {
        std::swprintf(WaypointTable.name[i], NameLength, L"WPT%d", i);
        // Ahead of the aircraft, spread across the view.
        WaypointTable.latitude[i] = static_cast<float>(Latitude + 0.005 + 0.0001 * i);
        // 37 shares no factor with 1000, so 1000 waypoints take the 1000 longitude steps once each
        // in scattered order: i = 27 gives step 999, i = 28 gives step 36.
        WaypointTable.longitude[i] =
            static_cast<float>(Longitude - 0.05 + 0.0001 * (i * 37 % 1000));
        // The obstacle test comes first: 30 is an obstacle although it divides by 3, while 33 gets
        // kind 1.
        WaypointTable.kind[i] =
            i % 10 == 0 ? WaypointKindObstacle : (i < 100 && i % 3 == 0 ? 1 : 2);
        WaypointTable.elevation[i] = 1500.0f;
        // The runway fields are indexed by the waypoint's own number, so only numbers below
        // MaxRunways get one.
        if (i < MaxRunways && WaypointTable.kind[i] == 1) {
            WaypointTable.runwayLat1[i] = WaypointTable.latitude[i] - 0.003f;
            WaypointTable.runwayLon1[i] = WaypointTable.longitude[i];
            WaypointTable.runwayLat2[i] = WaypointTable.latitude[i] + 0.003f;
            WaypointTable.runwayLon2[i] = WaypointTable.longitude[i] + 0.002f;
        }
    }
    ZoneTable.count = MaxZones;
    for (int z = 0; z < MaxZones; ++z) {
        ZoneRecord& zone = ZoneTable.zone[z];
        zone.vertexCount = MaxZoneVertices;
        zone.floor = (z % 4) * 1000;
        zone.ceiling = zone.floor + 2500;
        for (int k = 0; k < MaxZoneVertices; ++k) {
            const double angle = 6.28318 * k / MaxZoneVertices;
            // Vertex 0 is the northernmost and the last one stops a step short of it, so no point
            // repeats. At this latitude a degree of longitude is about half as long as one of
            // latitude (cosine 0.53), so the doubled longitude radius makes the zone nearly round.
            zone.latitude[k] =
                static_cast<float>(Latitude + 0.02 + 0.0005 * z + 0.01 * std::cos(angle));
            zone.longitude[k] = static_cast<float>(Longitude + 0.02 * std::sin(angle));
        }
    }
    ActiveRoute.count = 5;
    for (int k = 0; k < 5; ++k) {
        // Waypoints 100, 300, 500, 700 and 900. Their names are copied out of the table, so this
        // must follow the loop that fills it.
        ActiveRoute.waypoint[k] = 200 * k + 100;
        std::wcscpy(ActiveRoute.name[k], WaypointTable.name[200 * k + 100]);
        ActiveRoute.legLength[k] = 1.0f;
    }
    ActiveRoute.nextPoint = 1;
    ActiveRoute.active = true;
}

// Sets up by hand what a cycle reads: the port handle, the device context, the scale and the view
// rectangles. The resets at both ends keep one benchmark's tables out of the next.
void RunCycles(benchmark::State& state, bool fullTables, bool qtRaster) {
    ResetSystemState();
    TestBackend backend;
    NullTarget nothing;
    SerialLink.portIndex = 6;
    SerialLink.portHandles[6] = CreateFileW(L"COM6:", 0, 0, nullptr, 0, 0, nullptr);
    // Both rasters are reached through WindowDc, so the cycle's code is the same for either.
    WindowDc = qtRaster ? GetDC(backend.Dialog()) : CreateTargetDc(&nothing);
    InitDrawSurface(&WindowDc, backend.Dialog());
    ViewScale = 8.0f;
    SetViewFromScale();
    ViewRect = RECT{0, 0, 240, 266};
    SkyRect = RECT{0, 0, 240, HorizonRow};
    GroundRect = RECT{0, HorizonRow, 240, 266};
    if (fullTables) {
        FillTables();
    }
    const std::string sentence = Sentence();
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A cycle that reads no bytes returns before it draws, so each one needs its own sentence.
        // Queueing stays outside both the timing and the allocation count.
        backend.QueueSerialChunk(sentence);
        state.ResumeTiming();
        const long before = HeapAllocations.load();
        // MainDialogProc makes this call ahead of every message, so it is part of a cycle's cost.
        InitDrawSurface(&WindowDc, backend.Dialog());
        OnCycleTick(backend.Dialog(), CycleTimer);
        allocations += HeapAllocations.load() - before;
    }
    // The sum over the run divided by its cycles: 3000 allocations in 1000 cycles give 3.
    state.counters["allocs/cycle"] = benchmark::Counter(static_cast<double>(allocations) /
                                                        static_cast<double>(state.iterations()));
    if (!qtRaster) {
        ReleaseTargetDc(WindowDc);
    }
    ResetSystemState();
}

void BM_CycleOnTheSentence(benchmark::State& state) {
    RunCycles(state, false, true);
}
void BM_CycleFullTables(benchmark::State& state) {
    RunCycles(state, true, true);
}
// Same tables and same cycle as BM_CycleFullTables, so the difference between the two is the
// raster's share.
void BM_CycleFullTablesSystemOnly(benchmark::State& state) {
    RunCycles(state, true, false);
}

// The drawing calls of one full-table cycle replayed into a bare buffer,
// checked pixel for pixel against the Qt raster's frame of the same cycle.
void BM_CycleFullTablesBareBuffer(benchmark::State& state) {
    ResetSystemState();
    TestBackend backend;
    RasterSurface& raster = backend.Surface();
    CallRecorder recorder(raster.Width(), raster.Height());
    SerialLink.portIndex = 6;
    SerialLink.portHandles[6] = CreateFileW(L"COM6:", 0, 0, nullptr, 0, 0, nullptr);
    const HDC rasterDc = GetDC(backend.Dialog());
    const HDC recorderDc = CreateTargetDc(&recorder);
    ViewScale = 8.0f;
    SetViewFromScale();
    ViewRect = RECT{0, 0, 240, 266};
    SkyRect = RECT{0, 0, 240, HorizonRow};
    GroundRect = RECT{0, HorizonRow, 240, 266};
    FillTables();
    const std::string sentence = Sentence();
    // Two cycles to reach the steady state, one recorded, one on the raster.
    for (const HDC dc : {rasterDc, rasterDc, recorderDc, rasterDc}) {
        // The fourth cycle leaves on the raster the frame to compare with the recorded one. The
        // two match only if the frame no longer changes from cycle to cycle.
        WindowDc = dc;
        backend.QueueSerialChunk(sentence);
        InitDrawSurface(&WindowDc, backend.Dialog());
        OnCycleTick(backend.Dialog(), CycleTimer);
    }
    BareBuffer bare(raster.Width(), raster.Height(), raster);
    for (auto _ : state) {
        bare.Replay(recorder.calls);
        // Keeps the compiler from dropping replays whose pixels nothing in the loop reads.
        benchmark::DoNotOptimize(bare.Pixels());
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = static_cast<double>(recorder.calls.size());
    const QImage& image = raster.Image();
    for (int y = 0; y < raster.Height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < raster.Width(); ++x) {
            // The raster's alpha byte is forced to opaque, so the bare buffer must hold opaque
            // pixels: 0x0040C4FF is compared as 0xFF40C4FF.
            if ((row[x] | 0xFF000000u) != bare.Pixels()[y * raster.Width() + x]) {
                state.SkipWithError("the bare buffer differs from the raster's frame");
                // The break leaves only the inner loop; this ends the outer one at the first
                // difference.
                y = raster.Height();
                break;
            }
        }
    }
    ReleaseTargetDc(recorderDc);
    ResetSystemState();
}

BENCHMARK(BM_CycleOnTheSentence)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CycleFullTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CycleFullTablesSystemOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CycleFullTablesBareBuffer)->Unit(benchmark::kMicrosecond);

} // namespace

// The strings repeat the names of the benchmark functions above, so renaming a function means
// changing them here too.
int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv,
                         {{"BM_CycleFullTables", "BM_CycleFullTablesBareBuffer", 1.5},
                          {"BM_CycleFullTablesSystemOnly", "BM_CycleFullTablesBareBuffer", 1.5}});
}
