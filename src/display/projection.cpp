/*
 * Turns a geographic position into a point of the view in two stages. RotateIntoView places it
 * relative to the aircraft with the track pointing up, and ProjectPerspective squeezes that
 * towards the horizon. Results come back in two globals, so a caller must copy them before the
 * next call.
 */
#include "display/projection.h"

#include "app/view_scale.h"
#include "gps/aircraft_state.h"
#include "gps/motion.h"

#include <cmath>

ViewPoint RotatedPoint{};
ViewPoint ProjectedPoint{};

void ProjectHeadingUp(float longitude, float latitude) {
    const float c = AircraftState.cosLatitude;
    // A degree of longitude shrinks with the cosine of latitude; scaling by it puts both axes in
    // degrees of latitude.
    const float east = (longitude - AircraftState.longitude) * c;
    const float north = latitude - AircraftState.latitude;
    const float bearing = BearingOf(east, north);
    const float relative = bearing - AircraftState.track;
    RotateIntoView(longitude * c, latitude, AircraftState.longitude * c, AircraftState.latitude,
                   relative);
    ProjectPerspective(RotatedPoint.x, RotatedPoint.y);
}

void RotateIntoView(float x1, float y1, float x2, float y2, float angle) {
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    const float q = dx * dx + dy * dy;
    const float d = static_cast<float>(std::sqrt(static_cast<double>(q)));
    // The angle is the point's final direction in radians, clockwise from straight ahead, not an
    // amount to turn by. Offsets 3 and 4 give d = 5, so angle 0 yields (0, 5).
    RotatedPoint.x =
        static_cast<float>(static_cast<double>(d) * std::sin(static_cast<double>(angle)));
    RotatedPoint.y =
        static_cast<float>(static_cast<double>(d) * std::cos(static_cast<double>(angle)));
}

void ProjectPerspective(float x, float y) {
    const float e = static_cast<float>(static_cast<double>(ViewScale) * 0.01336);
    // Points 0.9 of the eye distance or more behind keep their raw offsets.
    if (static_cast<double>(y) > static_cast<double>(e) * -0.9) {
        // A point at the origin stays put, y = e lands at e / 2, and very distant points approach
        // e, which lies almost on the horizon row. The test above keeps the divisor above a tenth
        // of e.
        ProjectedPoint.x = (x * e) / (e + y);
        ProjectedPoint.y = (e * y) / (e + y);
    } else {
        ProjectedPoint.x = x;
        ProjectedPoint.y = y;
    }
}

void ResetProjection() {
    RotatedPoint = ViewPoint{};
    ProjectedPoint = ViewPoint{};
}
