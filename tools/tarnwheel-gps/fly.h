// Flying a planned flight through the line: one burst of sentences every
// second (every 1/K second at time scale K), the receiver's time advancing a
// second per burst, with an optional GPS outage.
#pragma once

#include "flight_model.h"
#include "line_pace.h"
#include "options.h"
#include "sentences.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

struct FlySettings {
    std::time_t startUtc;
    double geoidSeparation;
    int outageStart; // seconds into the flight
    int outageSeconds;
    OutageKind outageKind;
    bool hold;
    double timeScale;
    // When set, the aircraft stands at the start, the receiver sending,
    // until this says that the system reads the line; then the flight runs.
    std::function<bool()> lineWasRead;
};

// What the receiver reports at one second of the flight; satellites and
// HDOP wander a little, as they do.
ReceiverFix FixAt(const FlightSample& sample, std::time_t utc, double geoidSeparation, int second);
// Whether a second of the flight falls into the outage.
bool InOutage(const FlySettings& settings, int second);
// What the receiver sends in one second of the flight: its burst, no-fix
// sentences in an outage, nothing in a silent one.
std::string ReceiverBurst(const FlightSample& sample, std::time_t utc, int second, bool outage,
                          const FlySettings& settings);
// Where an outage of that length sits by default: in the middle of the
// cruise, or of the time in the air when the flight has no cruise.
int DefaultOutageStart(const std::vector<FlightSample>& plan, int outageSeconds);
// UTC of today at a time of day.
std::time_t TodayAt(int secondsOfDay);

// Sends the flight; each second reported on log (null: quiet). The
// receiver's clock runs on from the start, also while waiting for a reader.
// False when a stop was requested before the flight's end (or, with hold,
// always once stopped).
bool FlyPlan(const std::vector<FlightSample>& plan, const std::vector<RoutePoint>& route,
             const FlySettings& settings, LineWriter& writer, std::FILE* log);
