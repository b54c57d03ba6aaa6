// Writes the fuzz targets' seed corpora into a directory of the build:
// the sample program directory's files, sentences and files from the tests'
// own cases, and, when the shared receiver captures are there (the
// TARNWHEEL_SHARED_DIR variable, else the directory beside the sources), the
// captures themselves and the cycle texts cut from them. Nothing is written
// into the sources.
//
//   fuzz_seeds OUTPUT_DIR
#include "navigation_cycle_input.h"
#include "sentences.h"
#include "support/nmea_captures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Set by main before the first seed is written; WriteSeed resolves each path against it.
fs::path OutputDir;

// Each target has its own subdirectory, made on first use, so the same seed name may serve several
// targets. Within one target a name must be unique: a second write with the same name replaces the
// first file.
void WriteSeed(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path directory = OutputDir / target;
    fs::create_directories(directory);
    // Binary mode keeps CR LF pairs and other bytes exactly as given; the temporary stream closes
    // the file at the end of the statement.
    std::ofstream(directory / name, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, so its seed becomes an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Keeps the low eight bits of each character, the reverse of the widening in WidenBytes for values
// up to 255.
std::string Narrow(const std::wstring& text) {
    std::string bytes;
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c); // one byte per character, as cut
    }
    return bytes;
}

std::vector<fs::path> Captures() {
    // A variable that is set but empty counts as unset, and the directory compiled in is used.
    const char* shared = std::getenv("TARNWHEEL_SHARED_DIR");
    const fs::path directory =
        fs::path(shared != nullptr && *shared != '\0' ? shared : TARNWHEEL_SHARED_DIR) /
        "nmea-captures";
    std::vector<fs::path> captures;
    std::error_code error;
    // With the error code, a directory that cannot be opened yields no entries instead of
    // throwing, so the list stays empty and no capture seeds are written.
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        if (entry.is_regular_file(error) && entry.path().extension() == ".log") {
            captures.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting makes the order of processing the same on each run.
    std::sort(captures.begin(), captures.end());
    return captures;
}

// Sentences of the parser's and the cycle's test cases.
const char* const TestSentences[] = {
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
    "$GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
    "$GPGGA,123519,4807.038,s,01131.000,w,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
    "$GPGGA,123519,,,,,0,00,,,M,,M,,*66\r\n$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n",
    "$GPGGA,1235190000,487.03800000e1,N,01131.000,E,1,08,0.9,545.400e1,M,,M,,*47",
    "$GPGGA,123.519,4807.038,N,01131.000,E,2,08,0.9,-12.5,M,,M,,*47",
    "$GPGGA,,,,,,,,,,,,,,",
    "$GPGGAX,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,,*47",
    "$GPGGA,999999,999e99999,N,9999e9999,E,9,99,9e999,9e99999,M,,M,,*",
    "$GPGGA,-9-9-9,48nan,N,011-nan,W,1,08,,-inf,M,,M,,*",
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
};

// A take-off from the sample airfield KPAO and a climb to the north-east at
// about 100 knots: fast enough for the logbook and the raw data.
std::vector<std::string> FlightFromKpao() {
    std::vector<std::string> reads;
    for (int i = 0; i < 16; ++i) {
        // Latitude minutes grow while west longitude minutes shrink, hence north-east. At i = 15
        // they are 29.028 and 5.538, both still within their degree, so the fixed 37 and 122 below
        // hold. Cycles are 4 seconds apart: i = 15 gives 60 seconds, written as 170100, at 460.0
        // m.
        const double minutes = 27.678 + 0.09 * i; // about 0.09 miles a cycle on each axis
        char body[128];
        std::snprintf(body, sizeof body,
                      "GPGGA,%02d%02d%02d,37%06.3f,N,122%06.3f,W,1,08,0.9,%.1f,M,-32.0,M,,", 17,
                      i * 4 / 60, i * 4 % 60, minutes, 6.888 - 0.09 * i, 10.0 + 30.0 * i);
        // One read holds the GGA sentence first and a GSA sentence after it. The body is passed on
        // without its leading '$' and checksum.
        reads.push_back(FinishSentence(body) + "$GPGSA,A,3,,,,,,,,,,,,,,,*1E\r\n");
    }
    return reads;
}

void WriteSentenceSeeds() {
    int n = 0;
    for (const char* sentence : TestSentences) {
        const std::string name = "case-" + std::to_string(n++);
        // The targets that take plain bytes get the sentence as it stands; only navigation_cycle
        // needs the flag byte and length prefixes of EncodeCycleReads. It gets the sentence twice,
        // so two successive cycles read the same text.
        WriteSeed("gga_parser", name, sentence);
        WriteSeed("bridge", name, sentence);
        WriteSeed("replay", name, sentence);
        WriteSeed("render_reads", name, sentence);
        WriteSeed("navigation_cycle", name,
                  EncodeCycleReads(CycleFlagAirborne, {sentence, sentence}));
    }
    const std::vector<std::string> flight = FlightFromKpao();
    std::string text;
    for (const std::string& read : flight) {
        text += read;
    }
    WriteSeed("bridge", "flight", text);
    // The flight is framed by Start and Landing lines. GGA sentences carry no date, so an RMC
    // sentence supplies one; its time, 170100, is that of the last GGA sentence.
    WriteSeed("data_export", "flight",
              "Start 17 0\n" + text +
                  "$GPRMC,170100,A,3728.000,N,12206.000,W,100.0,045.0,221226,,*6A\r\n"
                  "Landing 17 2\n");
    WriteSeed("replay", "flight", text);
    WriteSeed("render_reads", "flight", text);
    // The flags are 2 + 32 = 34: status.txt names B1, and 34 >> 5 makes point 1 the next one. The
    // airborne bit is clear, so the flight starts on the ground.
    WriteSeed("navigation_cycle", "flight-on-route",
              EncodeCycleReads(CycleFlagRoute | (1 << 5), flight));
    // Flags 14: begins on B1, then chooses B0 before the ninth of the 16 reads.
    WriteSeed("navigation_cycle", "flight-choosing-no-route",
              EncodeCycleReads(CycleFlagRoute | CycleFlagChooseRoute | CycleFlagNoRoute, flight));
    // Flags 20: begins without a status.txt route, then halfway chooses B2 and, as the no-route
    // bit is clear, zooms out.
    WriteSeed("navigation_cycle", "flight-choosing-route",
              EncodeCycleReads(CycleFlagChooseRoute | CycleFlagZoom, flight));
}

void WriteDataFileSeeds(const fs::path& sourceDir) {
    const fs::path sample = sourceDir / "data" / "sample";
    WriteSeed("waypoints_file", "sample", ReadFile(sample / "waypoints.txt"));
    WriteSeed("zones_file", "sample", ReadFile(sample / "zones.txt"));
    WriteSeed("port_file", "sample", ReadFile(sample / "port.txt"));
    for (const char* route : {"B0.txt", "B1.txt", "B2.txt"}) {
        WriteSeed("route_file", route, ReadFile(sample / route));
    }
    // From the loaders' tests.
    WriteSeed("waypoints_file", "case-0",
              "FIELD1 46.5000 7.2500 A 420 46.4950 7.2400 46.5050 7.2600\n"
              "# comment\nab\nMAST 46.6 7.3 O 2300\nPASS\t46.55\t7.2\tW\n");
    WriteSeed("zones_file", "case-0",
              "ZONE1 CTR NORTH INFO D 0 4500 46.50 7.20 46.60 7.20 46.60 7.40 46.50 7.40\n"
              " INDENTED X Y Z C 0 100 1 2 3 4\nZ2 A B C Q 100 200 1 2\n");
    WriteSeed("route_file", "case-0", "KPAO\nDUMBARTON extra\n\nSUNOL\r\nNOWHERE\n");
    WriteSeed("port_file", "case-0", "Port\n3\nBaud\n9600\nParity\n2\nBits\n7\nStop\n1\n");
    WriteSeed("status_file", "route", "Route\n\\tmp\\B1.txt\nNext wpt\n2\n");
    // tarnwheel-data's own fixtures.
    const fs::path fixtures = sourceDir / "tests" / "data_tool" / "fixtures";
    WriteSeed("data_import_cup", "alps", ReadFile(fixtures / "alps.cup"));
    WriteSeed("data_import_openair", "alps", ReadFile(fixtures / "alps-airspace.txt"));
    for (const char* table : {"airports.csv", "runways.csv", "navaids.csv"}) {
        WriteSeed("csv_tables", table, ReadFile(fixtures / table));
    }
    WriteSeed("data_import_openair", "e2e-zone", ReadFile(fixtures / "e2e-zone.txt"));
    WriteSeed("status_file", "no-route", "Route\nNO\n");
    for (const char* file : {"waypoints.txt", "zones.txt", "B1.txt", "port.txt"}) {
        WriteSeed("data_check", file, ReadFile(sample / file));
    }
    // The files of the wrong kind that the readers' tests feed them.
    for (const fs::directory_entry& entry : fs::directory_iterator(fixtures / "bad-input")) {
        // The iterator here has no error code, so unlike in Captures a missing directory ends the
        // run with an exception.
        const std::string name = entry.path().filename().string();
        const std::string bytes = ReadFile(entry.path());
        for (const char* target :
             {"input_lines", "csv_tables", "data_import_cup", "data_import_openair", "data_export",
              "data_check", "replay", "render_reads"}) {
            WriteSeed(target, name, bytes);
        }
    }
}

void WriteCaptureSeeds() {
    for (const fs::path& capture : Captures()) {
        const std::string name = capture.stem().string();
        const std::string bytes = ReadFile(capture);
        // A shorter capture is taken whole; a longer one may end in the middle of a line.
        WriteSeed("bridge", name, bytes.substr(0, 16384));
        WriteSeed("replay", name, bytes.substr(0, 16384));
        WriteSeed("render_reads", name, bytes.substr(0, 16384));
        WriteSeed("data_export", name, bytes.substr(0, 16384));
        const std::vector<std::wstring> texts = CutIntoCycleTexts(capture.string());
        std::vector<std::string> reads;
        // At most 24 reads, well under MaxFuzzedCycles (64), above which the target rejects the
        // input.
        for (std::size_t i = 0; i < texts.size() && i < 24; ++i) {
            reads.push_back(Narrow(texts[i]) + "\n");
            // The parser gets only the first four texts, as cut, without the line feed added for
            // the cycle's reads.
            if (i < 4) {
                WriteSeed("gga_parser", name + "-" + std::to_string(i), Narrow(texts[i]));
            }
        }
        // The same reads are flown twice: with flags 0, on the ground without a route, and with
        // flags 3, airborne on B1 with next point 0.
        WriteSeed("navigation_cycle", name + "-ground", EncodeCycleReads(0, reads));
        WriteSeed("navigation_cycle", name + "-air",
                  EncodeCycleReads(CycleFlagAirborne | CycleFlagRoute, reads));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTPUT_DIR\n");
        return 2;
    }
    OutputDir = argv[1];
    // Deletes the whole directory with its contents, so that seeds of earlier runs do not linger.
    // OUTPUT_DIR must therefore hold nothing worth keeping.
    fs::remove_all(OutputDir);
    WriteSentenceSeeds();
    WriteDataFileSeeds(TARNWHEEL_SOURCE_DIR);
    WriteCaptureSeeds();
    return 0;
}
