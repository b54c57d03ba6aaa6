/*
 * Computes distances, bearings, arcs and middles of points on the WGS84 ellipsoid, with angles in
 * degrees and lengths in metres. Distances, bearings and arc points are solved as geodesics by
 * GeographicLib. ToPlane and FromPlane instead use a flat approximation scaled at the plane's
 * origin, so they suit points near it. Longitudes are wrapped where a result could cross the 180
 * degree meridian.
 */
#include "geodesy.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>

namespace {

const GeographicLib::Geodesic& Wgs84() {
    return GeographicLib::Geodesic::WGS84();
}

} // namespace

double DistanceMetres(GeoPoint from, GeoPoint to) {
    double metres = 0.0;
    // Inverse is overloaded by its outputs: one gives the length, two give the azimuths at both
    // ends.
    Wgs84().Inverse(from.latitude, from.longitude, to.latitude, to.longitude, metres);
    return metres;
}

double BearingDegrees(GeoPoint from, GeoPoint to) {
    double azimuth1 = 0.0;
    double azimuth2 = 0.0;
    Wgs84().Inverse(from.latitude, from.longitude, to.latitude, to.longitude, azimuth1, azimuth2);
    // The azimuth at the start, clockwise from north and from -180 to 180, so due west is -90 and
    // not 270.
    return azimuth1;
}

GeoPoint Destination(GeoPoint from, double bearingDegrees, double metres) {
    GeoPoint to{};
    Wgs84().Direct(from.latitude, from.longitude, bearingDegrees, metres, to.latitude,
                   to.longitude);
    return to;
}

std::vector<GeoPoint> ArcPoints(GeoPoint centre, double metres, double startBearing,
                                double endBearing, bool clockwise, double stepDegrees) {
    // The sweep from start to end in the direction of travel, 0 to 360.
    double sweep = clockwise ? endBearing - startBearing : startBearing - endBearing;
    // fmod keeps the sign, so a negative rest needs a full turn added: clockwise from 350 to 10
    // gives -340 and then 20.
    sweep = std::fmod(sweep, 360.0);
    if (sweep < 0.0) {
        sweep += 360.0;
    }
    // Equal bearings mean a whole circle, not an empty arc.
    const bool fullCircle = sweep < 1e-9;
    if (fullCircle) {
        sweep = 360.0;
    }
    // Rounding up keeps each step within stepDegrees, which must be above zero. The small
    // subtraction stops a rounding error from adding a step: 90 by 10 stays 9.
    const int steps = std::max(1, static_cast<int>(std::ceil(sweep / stepDegrees - 1e-9)));
    const double direction = clockwise ? 1.0 : -1.0;
    std::vector<GeoPoint> points;
    // An arc includes both ends, 10 points for 9 steps. A circle leaves out the last, which would
    // repeat the first.
    const int last = fullCircle ? steps - 1 : steps;
    for (int i = 0; i <= last; ++i) {
        const double bearing = startBearing + direction * sweep * i / steps;
        points.push_back(Destination(centre, bearing, metres));
    }
    return points;
}

namespace {

// Metres per degree of latitude and of longitude at a latitude.
void MetresPerDegree(double latitude, double* north, double* east) {
    // The two scales come from the ellipsoid's radii of curvature, along the meridian and across
    // it; the cosine shrinks the eastward one towards the poles.
    const double a = GeographicLib::Constants::WGS84_a();
    const double f = GeographicLib::Constants::WGS84_f();
    const double e2 = f * (2.0 - f);
    const double phi = latitude * M_PI / 180.0;
    const double w = std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
    *north = a * (1.0 - e2) / (w * w * w) * M_PI / 180.0;
    *east = a / w * std::cos(phi) * M_PI / 180.0;
}

// The short way round, from -180 to 180: from 179 to -179 the difference of -358 becomes 2.
double LongitudeOffset(double from, double to) {
    double offset = std::fmod(to - from, 360.0);
    if (offset > 180.0) {
        offset -= 360.0;
    } else if (offset < -180.0) {
        offset += 360.0;
    }
    return offset;
}

} // namespace

// x is metres east and y metres north of the origin. FromPlane must use the same scales for the
// two to undo each other.
PlanePoint ToPlane(const LocalPlane& plane, GeoPoint point) {
    double north = 0.0;
    double east = 0.0;
    MetresPerDegree(plane.origin.latitude, &north, &east);
    return PlanePoint{LongitudeOffset(plane.origin.longitude, point.longitude) * east,
                      (point.latitude - plane.origin.latitude) * north};
}

GeoPoint FromPlane(const LocalPlane& plane, PlanePoint point) {
    double north = 0.0;
    double east = 0.0;
    MetresPerDegree(plane.origin.latitude, &north, &east);
    // The eastward scale nears zero at a pole, so the origin has to lie away from it.
    double longitude = plane.origin.longitude + point.x / east;
    if (longitude > 180.0) {
        longitude -= 360.0;
    } else if (longitude < -180.0) {
        longitude += 360.0;
    }
    return GeoPoint{plane.origin.latitude + point.y / north, longitude};
}

// The middle of the bounding box, not a mean, so many points crowded in one corner do not pull it.
GeoPoint MiddleOf(const std::vector<GeoPoint>& points) {
    if (points.empty()) {
        return GeoPoint{0.0, 0.0};
    }
    double south = points[0].latitude;
    double north = south;
    double west = points[0].longitude;
    double east = west;
    // Longitudes are also tracked on a 0 to 360 scale, where a group across the 180 degree
    // meridian stays together.
    double westShifted = west < 0.0 ? west + 360.0 : west;
    double eastShifted = westShifted;
    for (const GeoPoint& p : points) {
        south = std::min(south, p.latitude);
        north = std::max(north, p.latitude);
        west = std::min(west, p.longitude);
        east = std::max(east, p.longitude);
        const double shifted = p.longitude < 0.0 ? p.longitude + 360.0 : p.longitude;
        westShifted = std::min(westShifted, shifted);
        eastShifted = std::max(eastShifted, shifted);
    }
    double longitude = (west + east) / 2.0;
    // The narrower span wins: 170 and -160 span 330 plainly but 30 shifted, so the middle is 185,
    // brought back to -175.
    if (eastShifted - westShifted < east - west) {
        longitude = (westShifted + eastShifted) / 2.0;
        if (longitude > 180.0) {
            longitude -= 360.0;
        }
    }
    return GeoPoint{(south + north) / 2.0, longitude};
}
