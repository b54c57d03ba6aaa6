// import-airports over the whole of OurAirports for a centre and a radius:
// the real runways.csv and navaids.csv from ../shared, and an airports.csv
// of their size written here (OurAirports' own is not kept beside them):
// every airport of runways.csv at its first threshold, filled up to 80,000
// with heliports, closed fields and seaplane bases in OurAirports' shares.
// Peak memory of the process is counted beside the time.
#include "airport_import.h"
#include "app/system_state.h"
#include "csv_table.h"
#include "program_files.h"
#include "text_fields.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <sys/resource.h>

namespace {

// TARNWHEEL_SHARED_DIR has to be a string literal defined by the build. The slash at the end lets
// file names be appended directly.
const std::string Shared = std::string(TARNWHEEL_SHARED_DIR) + "/ourairports/";

// Every row goes through the add lambda, which also advances id, so id is both the row's number
// and the count of airports so far. Each row has the header's 18 columns: 13 filled and five empty
// at the end. The quoted name holds a comma, so a reader must respect the quotes or its columns
// shift.
std::string AirportsText(const std::string& runways) {
    std::string text = "\"id\",\"ident\",\"type\",\"name\",\"latitude_deg\",\"longitude_deg\","
                       "\"elevation_ft\",\"continent\",\"iso_country\",\"iso_region\","
                       "\"municipality\",\"scheduled_service\",\"gps_code\",\"iata_code\","
                       "\"local_code\",\"home_link\",\"wikipedia_link\",\"keywords\"\n";
    std::set<std::string> seen;
    int id = 0;
    const auto add = [&](const std::string& ident, const char* type, double lat, double lon) {
        ++id;
        char line[320];
        std::snprintf(line, sizeof line,
                      "%d,\"%s\",\"%s\",\"Airport %d, somewhere\",%.6f,%.6f,%d,\"EU\",\"XX\","
                      "\"XX-1\",\"Town\",\"no\",\"%s\",,,,,\n",
                      id, ident.c_str(), type, id, lat, lon, id % 3000, ident.c_str());
        text += line;
    };
    std::string error;
    ReadCsvTable(
        LinesOf(runways), {"airport_ident", "le_latitude_deg", "le_longitude_deg"},
        [&](const CsvRecord& record) {
            const std::string& ident = record.fields[0];
            // An airport with several runways has several rows; insert() fails from the second on,
            // so only its first row gives a position.
            if (!seen.insert(ident).second) {
                return;
            }
            double lat = 0.0;
            double lon = 0.0;
            // A missing or unreadable coordinate is made up from id, each one on its own. With id
            // at 100 the latitude is 37 - 60 = -23 and the longitude 71 - 180 = -109.
            if (!CsvNumber(record.fields[1], &lat)) {
                lat = std::fmod(id * 0.37, 140.0) - 60.0;
            }
            if (!CsvNumber(record.fields[2], &lon)) {
                lon = std::fmod(id * 0.71, 360.0) - 180.0;
            }
            add(ident, id % 12 == 0 ? "medium_airport" : "small_airport", lat, lon);
        },
        &error);
    static const char* const fill[] = {"heliport", "heliport", "closed", "seaplane_base"};
    // k counts the filler rows while id counts all rows: after 30,000 real airports the loop adds
    // 50,000, FILL0 to FILL49999.
    for (int k = 0; id < 80000; ++k) {
        add("FILL" + std::to_string(k), fill[k % 4], std::fmod(k * 0.0137, 140.0) - 60.0,
            std::fmod(k * 0.0291, 360.0) - 180.0);
    }
    return text;
}

void BM_ImportAllOfOurAirports(benchmark::State& state) {
    std::string runways;
    if (!ReadWholeFile(Shared + "runways.csv", &runways)) {
        state.SkipWithError("../shared/ourairports is absent");
        return;
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tarnwheel-bench-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    std::FILE* file = std::fopen((directory + "/airports.csv").c_str(), "w");
    const std::string airports = AirportsText(runways);
    std::fwrite(airports.data(), 1, airports.size(), file);
    std::fclose(file);
    // clear() alone would keep the capacity; shrink_to_fit asks for the memory back before the
    // import runs.
    runways.clear();
    runways.shrink_to_fit();

    ImportOptions options;
    options.input = directory + "/airports.csv";
    options.runways = Shared + "runways.csv";
    options.navaids = Shared + "navaids.csv";
    options.directory = directory;
    options.centre = GeoPoint{46.5, 7.25};
    options.radiusNm = 150.0;
    for (auto _ : state) {
        // Each pass starts from the same reset state; the reset lies inside the timed loop, so its
        // cost is counted too.
        ResetSystemState();
        const ToolReport report = ImportAirports(options);
        if (!report.ok) {
            state.SkipWithError(report.error.c_str());
            // SkipWithError does not leave the loop by itself.
            break;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the high-water mark since the process began, in kilobytes on Linux, so making
    // the input text counts as well.
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_ImportAllOfOurAirports)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
