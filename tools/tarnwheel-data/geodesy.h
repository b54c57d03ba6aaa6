// Positions on the WGS84 ellipsoid: distances, bearings and points along
// geodesics, and a local plane around a point for measuring small offsets.
#pragma once

#include <vector>

struct GeoPoint {
    double latitude;  // decimal degrees, north positive
    double longitude; // decimal degrees, east positive
};

inline constexpr double MetresPerNauticalMile = 1852.0;
inline constexpr double MetresPerStatuteMile = 1609.344;
inline constexpr double MetresPerFoot = 0.3048;

// Geodesic distance in metres.
double DistanceMetres(GeoPoint from, GeoPoint to);
// Initial bearing of the geodesic from one point to the other, degrees
// clockwise from true north, -180 to 180.
double BearingDegrees(GeoPoint from, GeoPoint to);
// The point the given distance away along the geodesic that leaves in the
// given bearing.
GeoPoint Destination(GeoPoint from, double bearingDegrees, double metres);

// Points of an arc about a centre at a fixed geodesic distance, from the
// start bearing to the end bearing, clockwise or anticlockwise, both ends
// included, at most stepDegrees apart. Equal start and end make a full
// circle (the end point, equal to the start, then left out).
std::vector<GeoPoint> ArcPoints(GeoPoint centre, double metres, double startBearing,
                                double endBearing, bool clockwise, double stepDegrees);

// A plane around an origin in which the program's straight lines are
// straight: east is longitude and north latitude, each scaled by the
// ellipsoid's metres per degree at the origin. The program draws zone edges
// and route legs as straight lines between degrees, so what lies inside an
// outline here lies inside it on the screen; offsets of a few miles are
// true to a fraction of a percent.
struct LocalPlane {
    GeoPoint origin;
};
struct PlanePoint {
    double x; // metres east
    double y; // metres north
};
PlanePoint ToPlane(const LocalPlane& plane, GeoPoint point);
GeoPoint FromPlane(const LocalPlane& plane, PlanePoint point);

// The middle of a set of points: the middle of their latitude and longitude
// ranges (the range of longitudes taken across the antimeridian when that
// is the shorter way).
GeoPoint MiddleOf(const std::vector<GeoPoint>& points);
