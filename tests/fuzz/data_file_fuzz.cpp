// One data file of the program directory replaced by the input: the sample
// directory is laid out, the file written, Start pressed (which reads
// port.txt and status.txt, opens the port, loads waypoints, zones and the
// route), then two cycles near the sample airfield draw what was loaded, the
// second in the air, and Done saves status.txt. Built once per file, named
// by FUZZED_FILE; the route target's status.txt names its route file.
#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/system_state.h"
#include "flightlog/airborne.h"
#include "fuzz/fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ResetSystemState();
    TestBackend backend;
    WriteSampleProgramDirectory(backend);
    const bool routeFile = std::strcmp(FUZZED_FILE, "B9.txt") == 0;
    backend.WriteProgramFile("status.txt",
                             StatusNaming(backend, routeFile ? "B9.txt" : "B1.txt", 1));
    backend.WriteProgramFile(FUZZED_FILE, std::string(reinterpret_cast<const char*>(data), size));
    PressStart(backend);
    CheckSystemState();
    backend.QueueSerialChunk(
        "$GPGGA,170000,3727.678,N,12206.888,W,1,08,0.9,120.0,M,-32.0,M,,*47\r\n");
    backend.DeliverPosted();
    Airborne = true;
    backend.QueueSerialChunk(
        "$GPGGA,170004,3727.738,N,12206.818,W,1,08,0.9,150.0,M,-32.0,M,,*47\r\n");
    backend.TickTimer(CycleTimer);
    backend.DeliverPosted();
    CheckSystemState();
    backend.Send(WM_COMMAND, 1); // Done
    ResetSystemState();
    return 0;
}
