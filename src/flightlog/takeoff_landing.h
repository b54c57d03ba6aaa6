// Take-off and landing detection from the ground speed, the logbook lines
// they append, and the time-of-day helpers.
#pragma once

#include "app/program_directory.h"

#include <cstdint>

inline constexpr std::int32_t CountdownStart = 2;
inline constexpr int LogbookNumberCapacity = 10;

extern std::int32_t TransitionCountdown;
extern std::int32_t RawDataCountdown;
extern wchar_t LogbookPath[DataFilePathCapacity];
extern wchar_t LogbookNumberText[LogbookNumberCapacity];

struct TimeOfDayRecord {
    std::int32_t hours;
    std::int32_t minutes;
    std::int32_t seconds;
};

extern TimeOfDayRecord TimeOfDay;

void DetectTakeoffLanding(const wchar_t* text);
void WriteLogbookEntry();
void SplitSeconds(std::int32_t seconds, TimeOfDayRecord& time);
// " hours minutes" into LabelText.
void FormatHoursMinutes(std::int32_t seconds);

void ResetTakeoffLanding();
