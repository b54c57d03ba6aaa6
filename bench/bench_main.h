// The entry of a benchmark program that draws: the Qt pieces the raster
// needs and the program's locale, then Google Benchmark. Ratios name two
// benchmarks of the same run; after the table each is printed with its aim.
#pragma once

#include "support/test_backend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

struct BenchRatio {
    const char* measured;
    const char* reference;
    double aim; // the ratio should be at most this
};

// The console table, keeping each run's time per iteration by name.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                times_[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints every ratio whose two benchmarks ran; false when one misses
    // its aim.
    bool PrintRatios(const std::vector<BenchRatio>& ratios) const {
        bool allMet = true;
        for (const BenchRatio& ratio : ratios) {
            const auto measured = times_.find(ratio.measured);
            const auto reference = times_.find(ratio.reference);
            if (measured == times_.end() || reference == times_.end() || reference->second <= 0.0) {
                continue;
            }
            const double value = measured->second / reference->second;
            const bool met = value <= ratio.aim;
            allMet = allMet && met;
            std::printf("ratio %s / %s = %.2f (aim at most %.2f): %s\n", ratio.measured,
                        ratio.reference, value, ratio.aim, met ? "met" : "NOT MET");
        }
        return allMet;
    }

  private:
    std::map<std::string, double> times_;
};

inline int RunBenchmarks(int argc, char** argv, const std::vector<BenchRatio>& ratios = {}) {
    InitTestEnvironment(argc, argv);
    // Another format asked for (csv, json, for a script): Google Benchmark's
    // own reporter, without the ratios.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 &&
            std::strcmp(argv[i] + 19, "console") != 0) {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
