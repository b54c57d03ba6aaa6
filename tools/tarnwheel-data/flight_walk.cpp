#include "flight_walk.h"

namespace {

constexpr int SecondsPerDay = 86400;
constexpr int SplitGapSeconds = 60;
// A landing in minute T splits after T + 60 s.
constexpr int LogbookSeconds = SecondsPerDay + 60;

} // namespace

FlightWalk::FlightWalk(const std::vector<LogbookEvent>& logbook, long long baseDay)
    : logbookUpTo_(LogbookSeconds + 1, 0), baseDay_(baseDay) {
    for (const LogbookEvent& event : logbook) {
        const int at = event.takeoff ? event.timeOfDay : event.timeOfDay + 60;
        if (at >= 0 && at <= LogbookSeconds) {
            ++logbookUpTo_[static_cast<std::size_t>(at)];
        }
    }
    for (std::size_t second = 1; second < logbookUpTo_.size(); ++second) {
        logbookUpTo_[second] += logbookUpTo_[second - 1];
    }
}

// Whether a logbook event lies between two fixes of the same day: a
// take-off at minute T before the first fix at or after T, a landing in
// minute T after the last fix before T + 60 s.
bool FlightWalk::LogbookSplits(int before, int after) const {
    if (after <= before) {
        return false;
    }
    return logbookUpTo_[static_cast<std::size_t>(after)] >
           logbookUpTo_[static_cast<std::size_t>(before)];
}

bool FlightWalk::Next(const NmeaEvent& event, FlightFix* fix, bool* starts) {
    if (event.isDate) {
        if (!anchored_) {
            // The RMC of a fix follows its GGA; an RMC before any fix dates
            // the first one.
            anchored_ = true;
            long long day = event.day;
            if (haveFix_) {
                const int fixTime = last_.timeOfDay;
                if (fixTime > event.fix.timeOfDay + SecondsPerDay / 2) {
                    --day;
                } else if (event.fix.timeOfDay > fixTime + SecondsPerDay / 2) {
                    ++day;
                }
                day -= days_;
            }
            anchorDay_ = day;
        }
        return false;
    }
    if (haveFix_ && event.fix.timeOfDay == last_.timeOfDay) {
        return false; // the same fix once more
    }
    // A time of day that falls back by more than half a day has passed
    // midnight.
    long long days = days_;
    if (haveFix_ && event.fix.timeOfDay < last_.timeOfDay - SecondsPerDay / 2) {
        ++days;
    }
    FlightFix next = event.fix;
    next.utc = (baseDay_ + days) * SecondsPerDay + next.timeOfDay;
    *starts = !haveFix_ || next.utc - last_.utc > SplitGapSeconds ||
              LogbookSplits(last_.timeOfDay, next.timeOfDay);
    days_ = days;
    last_ = next;
    haveFix_ = true;
    *fix = next;
    return true;
}

FlightDating DateFlights(const FlightWalk& walked, std::optional<long long> given,
                         long long fileDay) {
    if (walked.Anchored()) {
        return FlightDating{DateSource::Rmc, walked.AnchorDay()};
    }
    if (given) {
        return FlightDating{DateSource::Given, *given};
    }
    return FlightDating{DateSource::FileTime, fileDay - walked.Days()};
}
