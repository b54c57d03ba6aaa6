// Short distances on the earth in a local flat frame: one degree of latitude
// is 60 nautical miles, a degree of longitude that times the cosine of the
// latitude. Good to a fraction of a percent over the tens of miles of a
// light-aircraft route.
#pragma once

struct Place {
    double latitude;  // decimal degrees, north positive
    double longitude; // decimal degrees, east positive
};

double DistanceNm(Place from, Place to);
// True bearing from one place to another, 0 to 360 degrees.
double BearingDegrees(Place from, Place to);
// The place a distance along a true track.
Place Moved(Place from, double trackDegrees, double nauticalMiles);
// Difference of two directions, -180 to 180 degrees.
double AngleBetween(double fromDegrees, double toDegrees);
