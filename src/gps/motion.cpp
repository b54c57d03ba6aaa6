#include "gps/motion.h"

#include "gps/aircraft_state.h"

#include <cmath>

namespace {

// The cycle period of 4 seconds in hours; fixed, not measured.
constexpr float CycleHours = 0.0011111111f;
constexpr double NauticalMilesPerDegree = 60.0;
// Below this speed the aircraft stands still and the track is not computed.
constexpr double StillSpeed = 0.001;
constexpr float StillTrack = 0.15f;
// Below this north offset the direction is due east or due west.
constexpr double NorthThreshold = 1e-6;
constexpr double Pi = 3.14159;
constexpr double TwoPi = 6.28318;
constexpr float DueEast = 1.570795f;
constexpr float DueWest = 4.712385f;

} // namespace

void UpdateMotion() {
    const float northStep = AircraftState.latitude - AircraftState.previousLatitude;
    const float longitudeStep = AircraftState.longitude - AircraftState.previousLongitude;
    const float eastStep = longitudeStep * AircraftState.cosLatitude;

    const float squares = eastStep * eastStep + northStep * northStep;
    const float distance =
        static_cast<float>(std::sqrt(static_cast<double>(squares)) * NauticalMilesPerDegree);
    AircraftState.groundSpeed = distance / CycleHours;

    if (std::fabs(static_cast<double>(AircraftState.groundSpeed)) < StillSpeed) {
        AircraftState.track = StillTrack;
    } else {
        AircraftState.track = BearingOf(eastStep, northStep);
    }
}

float BearingOf(float east, float north) {
    if (std::fabs(static_cast<double>(north)) < NorthThreshold) {
        return east > 0.0f ? DueEast : DueWest;
    }

    const float q = east / north;
    const double a = std::atan(static_cast<double>(q));
    double bearing;
    if (north > 0.0f && east > 0.0f) {
        bearing = a;
    } else if (north > 0.0f) {
        bearing = a + TwoPi;
    } else {
        // North below 0 (or not a number, which gives no number either way).
        bearing = a + Pi;
    }
    return static_cast<float>(bearing);
}
