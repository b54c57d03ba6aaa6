/*
 * Computes distance, bearing and displacement by treating differences in latitude and longitude as
 * flat north and east legs, the east leg shrunk by the cosine of the mean latitude.
 */
#include "flat_earth.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double NmPerDegree = 60.0;

double Radians(double degrees) {
    return degrees * Pi / 180.0;
}

double EastScale(Place from, Place to) {
    return std::cos(Radians((from.latitude + to.latitude) / 2.0));
}

} // namespace

double DistanceNm(Place from, Place to) {
    const double north = (to.latitude - from.latitude) * NmPerDegree;
    const double east = (to.longitude - from.longitude) * NmPerDegree * EastScale(from, to);
    return std::sqrt(north * north + east * east);
}

double BearingDegrees(Place from, Place to) {
    const double north = to.latitude - from.latitude;
    const double east = (to.longitude - from.longitude) * EastScale(from, to);
    // East goes first, so that 0 is north and 90 east; westward bearings come out negative, and
    // -90 becomes 270.
    const double bearing = std::atan2(east, north) * 180.0 / Pi;
    return bearing < 0.0 ? bearing + 360.0 : bearing;
}

Place Moved(Place from, double trackDegrees, double nauticalMiles) {
    const double north = nauticalMiles * std::cos(Radians(trackDegrees)) / NmPerDegree;
    const double latitude = from.latitude + north;
    // Needs the new latitude first: the mean of both ends matches EastScale, so DistanceNm agrees
    // with the distance moved.
    const double scale = std::cos(Radians((from.latitude + latitude) / 2.0));
    const double east = nauticalMiles * std::sin(Radians(trackDegrees)) / NmPerDegree / scale;
    return {latitude, from.longitude + east};
}

double AngleBetween(double fromDegrees, double toDegrees) {
    // From 350 to 10 this gives -340, which becomes 20.
    double difference = std::fmod(toDegrees - fromDegrees, 360.0);
    if (difference > 180.0) {
        difference -= 360.0;
    } else if (difference < -180.0) {
        difference += 360.0;
    }
    return difference;
}
