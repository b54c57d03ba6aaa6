// tarnwheel-data's readers on any file, through the whole job as the pilot
// runs it, in a fresh temporary directory: import-cup (the input as a CUP
// file; waypoints.txt written and read back through the system's loader),
// import-openair (an OpenAir file; zones.txt), each twice as a re-import
// would, or export (the input as both raw-data.txt and logbook.txt, written
// out as GPX and as IGC). Built once per job, named by DATA_TOOL_JOB.
#include "app/system_state.h"
#include "flight_export.h"
#include "fuzz/fuzz_support.h"
#include "import_options.h"
#include "waypoint_import.h"
#include "zone_import.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzDirectory temporary;
    if (!temporary.IsMade()) {
        return 0;
    }
    const std::string& directory = temporary.Path();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto write = [&](const std::string& name) { temporary.Write(name, input); };
    ResetSystemState();
    if (std::strcmp(DATA_TOOL_JOB, "export") == 0) {
        write("raw-data.txt");
        write("logbook.txt");
        ExportOptions gpx{directory, directory + "/flights.gpx", "", "", {}};
        ExportFlights(gpx);
        ExportOptions igc{directory, "", directory + "/flight.igc", "2026-12-22", {}};
        ExportFlights(igc);
    } else {
        write("input.txt");
        ImportOptions options;
        options.input = directory + "/input.txt";
        options.directory = directory;
        // Twice: the second import reads back what the first wrote and
        // remembered in sources.txt, and replaces it.
        for (int round = 0; round < 2; ++round) {
            ResetSystemState();
            if (std::strcmp(DATA_TOOL_JOB, "import_cup") == 0) {
                ImportCup(options);
            } else {
                ImportOpenAir(options);
            }
        }
    }
    CheckSystemState();
    ResetSystemState();
    return 0;
}
