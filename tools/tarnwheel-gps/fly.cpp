/*
 * Turns planned samples into receiver bursts and sends them at a steady pace. FlyPlan runs the
 * loop: it picks a sample, sleeps until the tick is due, gets the burst from ReceiverBurst, which
 * builds on FixAt, then sends and logs it. Two counts run side by side: the tick drives the pace
 * and the receiver's clock, while the second of the flight selects the sample and the outage and
 * stays at 0 until the line is read.
 */
#include "fly.h"

#include <cmath>

namespace {

constexpr double MetresPerFoot = 0.3048;

// One line a second: time, phase, leg, position, speed, track, altitude.
void Report(std::FILE* log, const FlightSample& sample, const std::vector<RoutePoint>& route,
            std::time_t utc, const char* note) {
    std::tm parts{};
    gmtime_r(&utc, &parts);
    std::fprintf(log,
                 "%02d:%02d:%02d  %-8s  leg %d/%d to %-10s  %9.5f %10.5f  %3.0f kt  %03.0f deg  "
                 "%5.0f ft%s\n",
                 parts.tm_hour, parts.tm_min, parts.tm_sec, PhaseName(sample.phase),
                 sample.nextPoint, static_cast<int>(route.size()) - 1,
                 route[static_cast<std::size_t>(sample.nextPoint)].name.c_str(), sample.latitude,
                 sample.longitude, sample.groundSpeedKnots, sample.trackDegrees,
                 sample.altitudeFeet, note);
}

} // namespace

ReceiverFix FixAt(const FlightSample& sample, std::time_t utc, double geoidSeparation, int second) {
    ReceiverFix fix{};
    fix.utc = utc;
    fix.valid = true;
    fix.latitude = sample.latitude;
    fix.longitude = sample.longitude;
    fix.altitudeMetres = sample.altitudeFeet * MetresPerFoot;
    fix.geoidSeparation = geoidSeparation;
    // A satellite rises or sets every 40 seconds or so, between 8 and 11.
    const int step = second / 40 % 6;
    // The step runs 0 to 5, so the count goes 8, 9, 10, 11, 10, 9 and starts again after 240
    // seconds.
    fix.satellites = 8 + (step < 4 ? step : 6 - step);
    // Fewer satellites give a worse value: 0.8 with 11, 1.1 with 8.
    fix.hdop = 0.8 + 0.1 * (11 - fix.satellites);
    fix.groundSpeedKnots = sample.groundSpeedKnots;
    fix.trackDegrees = sample.trackDegrees;
    return fix;
}

// The end is exclusive: start 100 and length 30 cover seconds 100 to 129. A length of zero turns
// the outage off.
bool InOutage(const FlySettings& settings, int second) {
    return settings.outageSeconds > 0 && second >= settings.outageStart &&
           second < settings.outageStart + settings.outageSeconds;
}

std::string ReceiverBurst(const FlightSample& sample, std::time_t utc, int second, bool outage,
                          const FlySettings& settings) {
    if (outage && settings.outageKind == OutageKind::Silence) {
        return std::string();
    }
    ReceiverFix fix = FixAt(sample, utc, settings.geoidSeparation, second);
    // Only the flag changes; the fix still carries the sample's position and speed into
    // FormatBurst.
    fix.valid = !outage;
    return FormatBurst(fix);
}

int DefaultOutageStart(const std::vector<FlightSample>& plan, int outageSeconds) {
    int first = -1;
    int last = -1;
    for (int i = 0; i < static_cast<int>(plan.size()); ++i) {
        if (plan[static_cast<std::size_t>(i)].phase == FlightPhase::Cruise) {
            first = first < 0 ? i : first;
            last = i;
        }
    }
    // No cruise sample was found, so the span from the first to the last climb or descent sample
    // stands in for it.
    if (first < 0) {
        for (int i = 0; i < static_cast<int>(plan.size()); ++i) {
            const FlightPhase phase = plan[static_cast<std::size_t>(i)].phase;
            if (phase == FlightPhase::Climb || phase == FlightPhase::Descent) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
    }
    const int middle = first < 0 ? static_cast<int>(plan.size()) / 2 : (first + last) / 2;
    // With cruise from 100 to 500 and an outage of 60, the middle is 300 and the start 270. An
    // outage too long for that begins at 0 instead of before the flight.
    return middle - outageSeconds / 2 < 0 ? 0 : middle - outageSeconds / 2;
}

std::time_t TodayAt(int secondsOfDay) {
    const std::time_t now = std::time(nullptr);
    // The remainder is the time since midnight UTC, as system time counts 86400 seconds to each
    // day.
    return now - now % 86400 + secondsOfDay;
}

bool FlyPlan(const std::vector<FlightSample>& plan, const std::vector<RoutePoint>& route,
             const FlySettings& settings, LineWriter& writer, std::FILE* log) {
    if (plan.empty()) {
        return true;
    }
    // Standing at the start, whatever the flight begins with.
    FlightSample standing = plan.front();
    standing.phase = FlightPhase::Still;
    standing.groundSpeedKnots = 0.0;
    const double start = MonotonicSeconds();
    // An empty function means there is no reader to wait for, and it must not be called.
    bool waiting = static_cast<bool>(settings.lineWasRead);
    long waited = 0; // seconds spent waiting for a reader
    for (long tick = 0;; ++tick) {
        if (waiting && settings.lineWasRead()) {
            waiting = false;
            waited = tick;
        }
        // If the line is read at tick 7, that same tick sends second 0 of the plan, with the clock
        // already 7 seconds past the start.
        const long second = waiting ? 0 : tick - waited;
        const bool flying = second < static_cast<long>(plan.size());
        if (!flying && !settings.hold) {
            return true;
        }
        const FlightSample& sample = waiting  ? standing
                                     : flying ? plan[static_cast<std::size_t>(second)]
                                              : plan.back();
        const int s = static_cast<int>(second);
        const std::time_t utc = settings.startUtc + tick;
        // The due time is reckoned from the start, not from the previous tick, so small delays
        // don't add up over a long flight.
        if (!SleepUntil(start + static_cast<double>(tick) / settings.timeScale)) {
            return false;
        }
        const bool outage = !waiting && InOutage(settings, s);
        const std::string burst = ReceiverBurst(sample, utc, s, outage, settings);
        if (!burst.empty() && !writer.Send(burst)) {
            return false;
        }
        if (log != nullptr) {
            const char* note = "";
            if (waiting) {
                note = "  waiting for the system to read the line";
            } else if (outage) {
                note = settings.outageKind == OutageKind::Silence ? "  GPS outage: silent"
                                                                  : "  GPS outage: no fix";
            }
            Report(log, sample, route, utc, note);
        }
    }
}
