// tarnwheel-data check on any bytes, written as each of the program's own
// files of a fresh directory (port.txt, waypoints.txt, zones.txt, a route
// file and status.txt), through the whole job as the pilot runs it.
#include "app/system_state.h"
#include "directory_check.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char pattern[] = "/tmp/tarnwheel-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return 0;
    }
    const std::string directory = pattern;
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"port.txt", "waypoints.txt", "zones.txt", "B1.txt", "status.txt"}) {
        std::ofstream(directory + "/" + name, std::ios::binary) << input;
    }
    ResetSystemState();
    const ToolReport report = CheckDirectory(directory);
    if (report.refused && report.error.empty()) {
        std::abort();
    }
    CheckSystemState();
    ResetSystemState();
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return 0;
}
