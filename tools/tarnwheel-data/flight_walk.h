// The fixes of a recording in order, one event at a time, dated and split
// into flights: a recording of any length is walked in bounded memory, once
// to learn its dates and counts, once more to write it out.
#pragma once

#include "flight_record.h"

#include <optional>
#include <vector>

class FlightWalk {
  public:
    // baseDay: days since 1970 of the first fix (0 for a walk that only
    // learns the dates).
    FlightWalk(const std::vector<LogbookEvent>& logbook, long long baseDay);

    // The next event. True when it gives a fix: *fix dated from baseDay and
    // *starts whether it begins a flight (more than 60 s after the fix
    // before it, or a logbook take-off or landing between them). A fix of
    // the same time as the one before it gives none.
    bool Next(const NmeaEvent& event, FlightFix* fix, bool* starts);

    // The first RMC date: the day of the first fix it gives.
    bool Anchored() const { return anchored_; }
    long long AnchorDay() const { return anchorDay_; }
    // Days from the first fix to the last one so far (midnights passed).
    long long Days() const { return days_; }

  private:
    bool LogbookSplits(int before, int after) const;

    // How many logbook times lie at or before each second (of the day and
    // the minute after it): a split is a difference of two of them.
    std::vector<int> logbookUpTo_;
    long long baseDay_;
    bool haveFix_ = false;
    FlightFix last_{};
    long long days_ = 0;
    bool anchored_ = false;
    long long anchorDay_ = 0;
};

struct FlightDating {
    DateSource source;
    long long baseDay; // days since 1970 of the first fix
};

// Dates from the RMC sentences when the walk met any, else given, else
// fileDay as the day of the last fix.
FlightDating DateFlights(const FlightWalk& walked, std::optional<long long> given,
                         long long fileDay);
