// A flight along a route, second by second, as a light aircraft flies it:
// standing still, taxi to the runway, take-off run, climb, the legs at
// cruise speed and altitude, a 3-degree descent, landing, taxi in and stop.
#pragma once

#include "route_points.h"

#include <vector>

enum class FlightPhase { Still, Taxi, TakeOff, Climb, Cruise, Descent, Landing, Stop };

const char* PhaseName(FlightPhase phase);

struct FlightOptions {
    double cruiseKnots = 100.0;         // true airspeed on the legs
    double cruiseAltitudeFeet = 2500.0; // above mean sea level
    double windFromDegrees = 0.0;       // true direction the wind blows from
    double windKnots = 0.0;
    int stillSeconds = 20; // standing at the departure before taxiing
    int stopSeconds = 30;  // standing at the destination at the end
};

struct FlightSample {
    FlightPhase phase;
    double latitude;
    double longitude;
    double altitudeFeet;
    double groundSpeedKnots;
    double trackDegrees; // over ground, true
    int nextPoint;       // index of the route point being flown to, from 1
};

// One sample per second, the first standing at the first route point. The
// route needs at least two points. In the air the ground track follows the
// route, corrected for the wind, which changes the ground speed; every route
// point is flown over, so that the leg sequencing of the system sees each
// one passed. Runway ends, where the airfields have them, are used for the
// take-off and the landing.
// The lowest cruise altitude the route allows: 1000 ft above the highest
// airfield on it. PlanFlight raises a lower cruise altitude to it: below the
// departure field the climb-out would never end.
double LowestCruiseAltitude(const std::vector<RoutePoint>& route);

std::vector<FlightSample> PlanFlight(const std::vector<RoutePoint>& route,
                                     const FlightOptions& options);
