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
#include <vector>

struct FlySettings {
    std::time_t startUtc;
    double geoidSeparation;
    int outageStart; // seconds into the flight
    int outageSeconds;
    OutageKind outageKind;
    bool hold;
    double timeScale;
};

// What the receiver reports at one second of the flight; satellites and
// HDOP wander a little, as they do.
ReceiverFix FixAt(const FlightSample& sample, std::time_t utc, double geoidSeparation,
                  int second);
// Where an outage of that length sits by default: in the middle of the
// cruise, or of the time in the air when the flight has no cruise.
int DefaultOutageStart(const std::vector<FlightSample>& plan, int outageSeconds);
// UTC of today at a time of day.
std::time_t TodayAt(int secondsOfDay);

// Sends the flight; each second reported on log (null: quiet). False when a
// stop was requested before the flight's end (or, with hold, always once
// stopped).
bool FlyPlan(const std::vector<FlightSample>& plan, const std::vector<RoutePoint>& route,
             const FlySettings& settings, LineWriter& writer, std::FILE* log);
