/*
 * Runs one navigation cycle per timer tick: reads the serial port, parses the sentence, updates
 * position and motion, and redraws the whole view. The text passes from SerialReadBuffer through
 * SerialText to CycleText, which both the parser and the take-off check read. Without a usable fix
 * an airborne aircraft goes on with an extrapolated position.
 */
#include "app/navigation_cycle.h"

#include "app/main_window.h"
#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "display/reference_marks.h"
#include "display/text_output.h"
#include "display/track_trail.h"
#include "display/waypoint_symbols.h"
#include "display/zone_outlines.h"
#include "flightlog/airborne.h"
#include "flightlog/takeoff_landing.h"
#include "gps/aircraft_state.h"
#include "gps/flight_data.h"
#include "gps/gga_fix.h"
#include "gps/motion.h"
#include "gps/serial_link.h"
#include "guidance/leg_sequencing.h"
#include "guidance/route_display.h"
#include "navdb/route_file.h"
#include "platform/win_crt.h"
#include "platform/win_serial.h"
#include "platform/win_ui.h"
#include "shared/truncate.h"

#include <cstring>

BYTE SerialReadBuffer[SerialReadSize];
DWORD SerialBytesRead = 0;
char SerialText[SerialTextCapacity];
wchar_t CycleText[CycleTextCapacity];
wchar_t LabelText[LabelTextCapacity];

namespace {

// The background goes first, or it would cover sky and ground. Both of those use the same
// fillBrush, so each colour is set just before its fill.
void PaintBackground() {
    FillRect(WindowDc, &ViewRect, DrawSurface.backgroundBrush);
    SetDrawColor(64, 196, 255);
    FillRect(WindowDc, &SkyRect, DrawSurface.fillBrush);
    SetDrawColor(130, 255, 150);
    FillRect(WindowDc, &GroundRect, DrawSurface.fillBrush);
}

// Degrees and whole minutes of the last parsed sentence, without hemisphere.
void ShowPositionLabels(HWND dialog) {
    // The limit of 12 leaves room for the terminator: "LO 179 59" takes 9 characters.
    _snwprintf(LabelText, 12, L"LA %d %d", GgaFix.latitudeDegrees,
               TruncateToInt(GgaFix.latitudeMinutes));
    SetDlgItemTextW(dialog, ControlLatitudeLabel, LabelText);
    _snwprintf(LabelText, 12, L"LO %d %d", GgaFix.longitudeDegrees,
               TruncateToInt(GgaFix.longitudeMinutes));
    SetDlgItemTextW(dialog, ControlLongitudeLabel, LabelText);
}

} // namespace

BOOL OnCycleTick(HWND dialog, UINT_PTR timerId) {
    if (timerId != CycleTimer) {
        return TRUE;
    }

    SerialBytesRead = 0;
    ReadFile(CurrentPortHandle(), SerialReadBuffer, SerialReadSize, &SerialBytesRead, nullptr);
    const DWORD received = SerialBytesRead < SerialReadSize ? SerialBytesRead : SerialReadSize;
    // Must come before received - 1 below: the count is unsigned, and 0 - 1 would wrap to
    // 4294967295.
    if (received == 0) {
        SetWindowTextW(dialog, L"Data in Port missing!");
        return TRUE;
    }

    // The last byte received is always dropped.
    std::memcpy(SerialText, SerialReadBuffer, received - 1);
    SerialText[received - 1] = '\0';
    // %S widens the narrow text; a zero byte within the data ends it early.
    wsprintfW(CycleText, L"%S", SerialText);
    SetDlgItemTextW(dialog, ControlGgaPanel, CycleText);

    ShiftFixHistory();
    PaintBackground();

    // Airborne as it stood before this cycle's take-off and landing check.
    const bool airborne = Airborne;
    if (ParseGga(CycleText)) {
        // A position off the Earth counts as a sentence without a fix.
        if (GgaFix.quality > 0 && FixPositionPossible()) {
            DecodeFix();
        } else if (airborne) {
            ExtrapolateFix();
        }
    } else {
        SetTextCursor(100, 100);
        DrawTextLine(L"No GPS signal");
        // On the ground the frame ends here, with only the background and this message.
        if (!airborne) {
            return TRUE;
        }
        ExtrapolateFix();
    }

    ShowPositionLabels(dialog);
    UpdateMotion();

    DrawAllWaypoints();
    if (ActiveRoute.active) {
        DrawRoute();
        // Runs after DrawRoute, so a change it makes to the route shows from the next cycle.
        SequenceLeg();
    } else {
        SetTextCursor(0, 240);
        DrawTextLine(L"No route");
    }
    DrawZones();
    DrawReferenceCross();
    // Uses the value saved above, so the cycle that detects the take-off draws no pitch marks yet.
    if (airborne) {
        DrawPitchMarks();
    }
    DrawFlightData();
    DetectTakeoffLanding(CycleText);
    DrawTrail();
    return TRUE;
}

void ResetNavigationCycle() {
    SerialBytesRead = 0;
    SerialText[0] = '\0';
    CycleText[0] = L'\0';
    LabelText[0] = L'\0';
}
