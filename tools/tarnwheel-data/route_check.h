// The routes still hold after an import: every waypoint name the route
// files give, where it stands, and the point it named before the import.
#pragma once

#include "geodesy.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// A route point that names another point after the import than before
// lies at least this far from it.
inline constexpr double RouteMovedMetres = 500.0;

struct RouteReference {
    std::string file; // as found: the name in the directory, or as given
    int line;         // in the file, from 1; 0 when it cannot be told
    std::string name;
    std::optional<GeoPoint> before; // the point waypoints.txt gave it before the import
};

// The names of the route files of the directory and of the given ones, read
// as the program reads them, each with the point of that name in the
// waypoint table as loaded now. Files that switch guidance off name none.
std::vector<RouteReference> RouteReferences(const std::string& directory,
                                            const std::vector<std::string>& given);

// The names of the references.
std::set<std::string> RouteNames(const std::vector<RouteReference>& references);

// Against the waypoint table as loaded now: "FILE line N: ..." for each
// reference to a name that is gone or now names a point elsewhere.
std::vector<std::string> BrokenRoutes(const std::vector<RouteReference>& references);
