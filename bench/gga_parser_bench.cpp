// ParseGga on a good sentence as a cycle receives it; time per sentence.
#include "gps/gga_fix.h"

#include <benchmark/benchmark.h>

namespace {

const wchar_t GoodText[] = L"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

void ParseGoodSentence(benchmark::State& state) {
    for (auto _ : state) {
        const bool accepted = ParseGga(GoodText);
        benchmark::DoNotOptimize(accepted);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParseGoodSentence);

} // namespace

BENCHMARK_MAIN();
