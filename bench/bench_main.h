// The entry of a benchmark program that draws: the Qt pieces the raster
// needs and the program's locale, then Google Benchmark.
#pragma once

#include "support/test_backend.h"

#include <benchmark/benchmark.h>

inline int RunBenchmarks(int argc, char** argv) {
    InitTestEnvironment(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
