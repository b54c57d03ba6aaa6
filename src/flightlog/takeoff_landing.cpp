/*
 * Turns the ground speed of successive calls into take-off and landing events and appends lines
 * about them to logbook.txt. DetectTakeoffLanding keeps its state in Airborne and the two
 * countdowns, and flips Airborne before it calls WriteLogbookEntry, which picks its word from that
 * flag and its time from GgaFix. The logbook and FormatHoursMinutes both split their time into the
 * shared TimeOfDay, so each overwrites the other's result.
 */
#include "flightlog/takeoff_landing.h"

#include "app/navigation_cycle.h"
#include "flightlog/airborne.h"
#include "flightlog/raw_data.h"
#include "gps/aircraft_state.h"
#include "gps/gga_fix.h"
#include "platform/win_crt.h"

#include <cstdio>

std::int32_t TransitionCountdown = CountdownStart;
std::int32_t RawDataCountdown = CountdownStart;
wchar_t LogbookPath[DataFilePathCapacity];
wchar_t LogbookNumberText[LogbookNumberCapacity];
TimeOfDayRecord TimeOfDay{};

namespace {

constexpr float LandingSpeed = 20.0f; // knots; below it in three cycles: landed
constexpr float TakeoffSpeed = 30.0f; // above it in three cycles: flying

void WriteNumber(std::int32_t value, std::FILE* file) {
    wchar_t digits[34];
    _itow(value, digits, 10);
    // The logbook keeps ten characters of a number, as its buffer holds.
    int i = 0;
    // The bound leaves the last slot of the buffer for the terminator.
    for (; digits[i] != L'\0' && i < LogbookNumberCapacity - 1; ++i) {
        LogbookNumberText[i] = digits[i];
    }
    LogbookNumberText[i] = L'\0';
    std::fputws(LogbookNumberText, file);
}

} // namespace

void DetectTakeoffLanding(const wchar_t* text) {
    const float speed = AircraftState.groundSpeed;
    if (Airborne) {
        if (speed < LandingSpeed) {
            // With CountdownStart at 2, the first two slow calls count 2 to 1 to 0 and the third
            // lands; a call at 20 knots or more in between starts the count again.
            if (TransitionCountdown > 0) {
                --TransitionCountdown;
            } else {
                Airborne = false;
                TransitionCountdown = CountdownStart;
                WriteLogbookEntry();
            }
        } else {
            TransitionCountdown = CountdownStart;
            // Counts calls at 20 knots or more while airborne, so every third one hands its text
            // to AppendRawData; slow calls leave the count where it is.
            if (RawDataCountdown > 0) {
                --RawDataCountdown;
            } else {
                AppendRawData(text);
                RawDataCountdown = CountdownStart;
            }
        }
        return;
    }
    if (speed > TakeoffSpeed) {
        if (TransitionCountdown > 0) {
            --TransitionCountdown;
        } else {
            Airborne = true;
            TransitionCountdown = CountdownStart;
            WriteLogbookEntry();
        }
    } else {
        TransitionCountdown = CountdownStart;
    }
}

void WriteLogbookEntry() {
    if (!BuildDataFilePath(L"logbook.txt", LogbookPath)) {
        return;
    }
    // Committed: a power loss right after a take-off or landing keeps its line.
    std::FILE* file = _wfopen(LogbookPath, L"ac");
    if (file == nullptr) {
        return; // the entry is dropped
    }
    SplitSeconds(GgaFix.timeOfDay, TimeOfDay);
    std::fputws(Airborne ? L"Start " : L"Landing ", file);
    // Numbers are not padded: 32700 seconds is written as 9 5.
    WriteNumber(TimeOfDay.hours, file);
    std::fputws(L" ", file);
    WriteNumber(TimeOfDay.minutes, file);
    std::fputws(L"\n", file);
    CloseDataFile(file);
}

// 45296 gives 12 hours with 2096 left over, then 34 minutes and 56 seconds. Hours do not wrap at
// 24.
void SplitSeconds(std::int32_t seconds, TimeOfDayRecord& time) {
    time.hours = seconds / 3600;
    const std::int32_t rest = seconds - 3600 * time.hours;
    time.minutes = rest / 60;
    time.seconds = rest - 60 * time.minutes;
}

void FormatHoursMinutes(std::int32_t seconds) {
    SplitSeconds(seconds, TimeOfDay);
    _snwprintf(LabelText, 12, L" %d %d", TimeOfDay.hours, TimeOfDay.minutes);
}

void ResetTakeoffLanding() {
    TransitionCountdown = CountdownStart;
    RawDataCountdown = CountdownStart;
    LogbookPath[0] = L'\0';
    LogbookNumberText[0] = L'\0';
    TimeOfDay = TimeOfDayRecord{};
}
