// The GGA parser on any text: every byte a character of the same value, as
// the cycle passes on what it received, whatever the length.
#include "app/main_window.h"
#include "app/system_state.h"
#include "display/draw_surface.h"
#include "fuzz/fuzz_support.h"
#include "gps/gga_fix.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TestBackend backend;
    ResetSystemState();
    WindowDc = GetDC(backend.Dialog());
    InitDrawSurface(&WindowDc, backend.Dialog());

    const std::wstring text = WidenBytes(data, size);
    const GgaFixRecord before = GgaFix;
    if (!ParseGga(text.c_str())) {
        // A refused text leaves the fields of the last sentence alone.
        if (GgaFix.timeOfDay != before.timeOfDay || GgaFix.quality != before.quality) {
            std::abort();
        }
    }
    return 0;
}
