/*
 * Draws the flight numbers as text at fixed positions, taking track and speed from AircraftState
 * but the altitude straight from the metres in GgaFix.
 */
#include "gps/flight_data.h"

#include "app/view_scale.h"
#include "display/text_output.h"
#include "gps/aircraft_state.h"
#include "gps/gga_fix.h"
#include "platform/win_crt.h"
#include "shared/truncate.h"

namespace {

constexpr int ReadoutCapacity = 12;

void DrawReadout(int x, int y, const wchar_t* format, int value) {
    wchar_t text[ReadoutCapacity];
    _snwprintf(text, ReadoutCapacity, format, value);
    SetTextCursor(x, y);
    DrawTextLine(text);
}

} // namespace

void DrawFlightData() {
    // The track rounded to the nearest degree; the other values truncated.
    const int trackDegrees =
        TruncateToInt(static_cast<double>(AircraftState.track) * 180.0 / 3.14159 + 0.5);
    // Due east, 1.570795, comes to 90.5 before truncation and shows as 90; a track of 6.28318
    // shows as 360, not 0.
    DrawReadout(192, 240, L"TT %d", trackDegrees);
    SetTextCursor(0, 28);
    DrawNumber(TruncateToInt(ViewScale));
    DrawReadout(192, 228, L"GS %d", TruncateToInt(AircraftState.groundSpeed));
    DrawReadout(0, 228, L"ALT %d",
                TruncateToInt(static_cast<double>(GgaFix.altitudeMetres) * 3.278));
}
