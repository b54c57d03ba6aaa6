// The whole program after Start on the sample program directory, each cycle
// reading the next piece of the input, on the ground or in the air: parser,
// position, motion, guidance, every layer of the view, logbook, raw data and
// trail on fuzzed positions, then Done, which saves status.txt.
//
// Input: one byte of flags, then pieces, each a length of two bytes (little
// end first, taken modulo 1400, so that some reads exceed the 1024 bytes a
// cycle asks for and leave the rest for the next one) and that many bytes.
#include "app/main_dialog.h"
#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/system_state.h"
#include "flightlog/airborne.h"
#include "fuzz/fuzz_support.h"
#include "navigation_cycle_input.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const std::vector<std::string> reads = CutCycleReads(data + 1, size - 1);
    if (reads.size() > MaxFuzzedCycles) {
        return -1; // not worth the time: keep the corpus to short flights
    }

    ResetSystemState();
    TestBackend backend;
    WriteSampleProgramDirectory(backend);
    if (flags & CycleFlagRoute) {
        backend.WriteProgramFile("status.txt", StatusNaming(backend, "B1.txt", flags >> 5));
    }
    PressStart(backend);
    if (flags & CycleFlagAirborne) {
        Airborne = true;
    }
    backend.DeliverPosted(); // the first cycle reads nothing yet: "Data in Port missing!"

    const std::size_t half = reads.size() / 2;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (i == half && (flags & CycleFlagChooseRoute)) {
            backend.ScriptOpenFile(backend.PlatformProgramDir() +
                                   ((flags & CycleFlagNoRoute) ? L"B0.txt" : L"B2.txt"));
            backend.Send(WM_COMMAND, ControlRoute);
        }
        if (i == half && (flags & CycleFlagZoom)) {
            backend.Send(WM_COMMAND, (flags & CycleFlagNoRoute) ? ControlZoomIn : ControlZoomOut);
        }
        backend.QueueSerialChunk(reads[i]);
        backend.TickTimer(CycleTimer);
        backend.DeliverPosted();
        CheckSystemState();
    }
    // What a read longer than 1024 bytes left queued.
    backend.TickTimer(CycleTimer);
    backend.DeliverPosted();
    CheckSystemState();
    backend.Send(WM_COMMAND, 1); // Done
    ResetSystemState();
    return 0;
}
