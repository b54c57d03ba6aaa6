// import-openair of a national file of 5,000 zones for a route across it.
// With --write DIR the program only lays out DIR (the OpenAir file
// national.txt, waypoints.txt and B1.txt), for a measure of the tool itself:
//   /usr/bin/time -v tarnwheel-data import-openair DIR/national.txt --dir DIR
#include "app/system_state.h"
#include "zone_import.h"

#include "bench_main.h"
#include "national_airspace.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int NationalZones = 5000;

void LayOut(const std::string& directory) {
    std::filesystem::create_directories(directory);
    std::ofstream(directory + "/national.txt") << NationalOpenAirText(NationalZones);
    std::ofstream(directory + "/waypoints.txt") << NationalWaypoints();
    std::ofstream(directory + "/B1.txt") << NationalRoute();
}

void BM_ImportNationalFile(benchmark::State& state) {
    char pattern[] = "/tmp/openair-bench-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    LayOut(directory);
    ImportOptions options;
    options.inputs = {directory + "/national.txt"};
    options.directory = directory;
    options.corridorNm = 0.0; // the made-up file is denser than 200 zones along any route
    for (auto _ : state) {
        ResetSystemState();
        const ToolReport report = ImportOpenAir(options);
        benchmark::DoNotOptimize(report.ok);
    }
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_ImportNationalFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        LayOut(argv[2]);
        return 0;
    }
    return RunBenchmarks(argc, argv);
}
