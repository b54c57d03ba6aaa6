// The route to fly: the points of a route file with their places from the
// waypoint file of a program directory, read through the system's own
// loaders, so that the simulator flies exactly the points the system guides
// along (the same name matching, the same first-of-duplicates rule, the
// same NO-ROUTE switch).
#pragma once

#include <string>
#include <vector>

struct RoutePoint {
    std::string name;
    double latitude;  // decimal degrees, north positive
    double longitude; // decimal degrees, east positive
    bool airfield;
    double elevationFeet; // airfields and obstacles; 0 otherwise
    bool hasRunway;       // airfields with both runway ends given
    double runwayLatitude[2];
    double runwayLongitude[2];
};

// Loads waypoints.txt of directory (a POSIX path) and the route file, which
// is a name in that directory or a path of its own when it holds a '/'.
// False, with a message for the user in error, when either cannot be read,
// the route is a NO-ROUTE file, names a point that is not a waypoint, or has
// fewer than two points.
bool LoadRoutePoints(const std::string& directory, const std::string& routeFile,
                     std::vector<RoutePoint>* points, std::string* error);
