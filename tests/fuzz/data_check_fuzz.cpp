// tarnwheel-data check on any bytes, written as each of the program's own
// files of a fresh directory (port.txt, waypoints.txt, zones.txt, a route
// file and status.txt), through the whole job as the pilot runs it.
#include "app/system_state.h"
#include "directory_check.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzDirectory directory;
    if (!directory.IsMade()) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"port.txt", "waypoints.txt", "zones.txt", "B1.txt", "status.txt"}) {
        directory.Write(name, input);
    }
    ResetSystemState();
    const ToolReport report = CheckDirectory(directory.Path());
    if (report.refused && report.error.empty()) {
        std::abort();
    }
    CheckSystemState();
    ResetSystemState();
    return 0;
}
