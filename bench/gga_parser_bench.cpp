// ParseGga on a good sentence as a cycle receives it, against the parser as
// it was before its single-pass walk; time per sentence and the ratio.
#include "gga_parser_reference.h"

#include "gps/gga_fix.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

namespace {

const wchar_t GoodText[] = L"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

void BM_ParseGga(benchmark::State& state) {
    for (auto _ : state) {
        const bool accepted = ParseGga(GoodText);
        benchmark::DoNotOptimize(accepted);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseGga);

void BM_ParseGgaReference(benchmark::State& state) {
    for (auto _ : state) {
        const bool accepted = gga_reference::ParseGgaReference(GoodText);
        benchmark::DoNotOptimize(accepted);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    // Both read the same fields.
    ParseGga(GoodText);
    const GgaFixRecord& a = GgaFix;
    const GgaFixRecord& b = gga_reference::ReferenceGgaFix;
    if (a.timeOfDay != b.timeOfDay || a.latitudeDegrees != b.latitudeDegrees ||
        a.latitudeMinutes != b.latitudeMinutes || a.longitudeDegrees != b.longitudeDegrees ||
        a.longitudeMinutes != b.longitudeMinutes || a.quality != b.quality ||
        a.altitudeMetres != b.altitudeMetres || a.latitudeHemisphere != b.latitudeHemisphere ||
        a.longitudeHemisphere != b.longitudeHemisphere) {
        state.SkipWithError("the two parsers read different fields");
    }
}
BENCHMARK(BM_ParseGgaReference);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, {{"BM_ParseGga", "BM_ParseGgaReference", 0.55}});
}
