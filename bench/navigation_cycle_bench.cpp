// One navigation cycle on the good sentence, through the test backend, and
// the heap allocations made while it runs.
#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/view_scale.h"
#include "app/system_state.h"
#include "display/draw_surface.h"
#include "gps/serial_link.h"
#include "support/test_backend.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> Allocations{0};
} // namespace

void* operator new(std::size_t size) {
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

constexpr const char* Sentence =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

void BM_NavigationCycle(benchmark::State& state) {
    ResetSystemState();
    TestBackend backend;
    SerialLink.portIndex = 6;
    SerialLink.portHandles[6] = CreateFileW(L"COM6:", 0, 0, nullptr, 0, 0, nullptr);
    WindowDc = GetDC(backend.Dialog());
    ViewScale = 8.0f;
    HorizonRow = 27;
    ViewRect = RECT{0, 0, 240, 266};
    SkyRect = RECT{0, 0, 240, 27};
    GroundRect = RECT{0, 27, 240, 266};
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        backend.QueueSerialChunk(Sentence);
        state.ResumeTiming();
        const long before = Allocations.load();
        InitDrawSurface(&WindowDc, backend.Dialog());
        OnCycleTick(backend.Dialog(), CycleTimer);
        allocations += Allocations.load() - before;
    }
    state.counters["allocs/cycle"] =
        benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    ResetSystemState();
}
BENCHMARK(BM_NavigationCycle)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    InitTestEnvironment(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
