#include "gps/aircraft_state.h"

#include "gps/gga_fix.h"

#include <cmath>

namespace {

// Program start: everything zero but the previous position, and no fix yet.
constexpr AircraftStateRecord InitialAircraftState = {
    .latitude = 0.0f,
    .longitude = 0.0f,
    .cosLatitude = 0.0f,
    .altitudeFeet = 0.0f,
    .groundSpeed = 0.0f,
    .track = 0.0f,
    .previousLatitude = 57.81f,
    .previousLongitude = 12.46f,
    .beforePreviousLatitude = 0.0f,
    .beforePreviousLongitude = 0.0f,
    .lastStepLatitude = 0.0f,
    .lastStepLongitude = 0.0f,
    .fixState = FixStateInitial,
};

// The fix's latitude and longitude in degrees, before the hemisphere's sign.
float FixLatitudeDegrees() {
    return static_cast<float>(GgaFix.latitudeDegrees) + GgaFix.latitudeMinutes / 60.0f;
}

float FixLongitudeDegrees() {
    return static_cast<float>(GgaFix.longitudeDegrees) + GgaFix.longitudeMinutes / 60.0f;
}

} // namespace

AircraftStateRecord AircraftState = InitialAircraftState;

void ShiftFixHistory() {
    AircraftState.beforePreviousLatitude = AircraftState.previousLatitude;
    AircraftState.beforePreviousLongitude = AircraftState.previousLongitude;
    AircraftState.previousLatitude = AircraftState.latitude;
    AircraftState.previousLongitude = AircraftState.longitude;
}

bool FixPositionPossible() {
    // A comparison with NaN fails, so a value that is no number is refused
    // too.
    return std::fabs(FixLatitudeDegrees()) <= 90.0f && std::fabs(FixLongitudeDegrees()) <= 180.0f;
}

void DecodeFix() {
    AircraftState.latitude = FixLatitudeDegrees();
    if (GgaFix.latitudeHemisphere == L'S') {
        AircraftState.latitude = -AircraftState.latitude;
    }

    // Pi is taken as 3.14159 throughout the system.
    AircraftState.cosLatitude =
        static_cast<float>(std::cos(static_cast<double>(AircraftState.latitude) * 3.14159 / 180.0));

    AircraftState.longitude = FixLongitudeDegrees();
    if (GgaFix.longitudeHemisphere == L'W') {
        AircraftState.longitude = -AircraftState.longitude;
    }

    AircraftState.altitudeFeet =
        static_cast<float>(static_cast<double>(GgaFix.altitudeMetres) * 3.278);

    if (AircraftState.fixState == FixStateLost) {
        // Back after a gap: the history shows the last known step twice, so the
        // motion of this cycle is that step, not the jump to the new fix.
        AircraftState.previousLatitude = AircraftState.latitude - AircraftState.lastStepLatitude;
        AircraftState.beforePreviousLatitude =
            AircraftState.latitude - 2.0f * AircraftState.lastStepLatitude;
        AircraftState.previousLongitude = AircraftState.longitude - AircraftState.lastStepLongitude;
        AircraftState.beforePreviousLongitude =
            AircraftState.longitude - 2.0f * AircraftState.lastStepLongitude;
    } else {
        // The history is already shifted: this is the step between the two
        // positions before the new one.
        AircraftState.lastStepLatitude =
            AircraftState.previousLatitude - AircraftState.beforePreviousLatitude;
        AircraftState.lastStepLongitude =
            AircraftState.previousLongitude - AircraftState.beforePreviousLongitude;
    }

    AircraftState.fixState = FixStateValid;
}

void ExtrapolateFix() {
    AircraftState.latitude =
        2.0f * AircraftState.previousLatitude - AircraftState.beforePreviousLatitude;
    AircraftState.longitude =
        2.0f * AircraftState.previousLongitude - AircraftState.beforePreviousLongitude;
    AircraftState.fixState = FixStateLost;
}

void ResetAircraftState() {
    AircraftState = InitialAircraftState;
}
