// What an importer keeps is chosen by the flight: the routes of the program
// directory (or those given), read through the system's own loaders as the
// program reads them, else a centre whose origin the summary names. An
// entry's distance is measured to the routes, or to the centre when there
// is no route; --radius leaves out what lies beyond it outside the corridor
// of a route, and entries within the corridor must never be left out
// silently.
#pragma once

#include "geodesy.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

inline constexpr double DefaultCorridorNm = 20.0;

struct FlightRequest {
    std::string directory;               // the program directory
    std::vector<std::string> routeFiles; // --route: paths or names in the directory; empty: B*.txt
    std::optional<GeoPoint> centre;      // --centre
    std::optional<double> radiusNm;      // --radius
    double corridorNm = DefaultCorridorNm;
    // Points the import offers, by the names it will write them under: a
    // route naming one that waypoints.txt does not yet hold goes through it.
    std::map<std::string, GeoPoint> offeredPoints = {};
};

struct FlightRoute {
    std::string file;             // as named on the command line or in the directory
    std::vector<GeoPoint> points; // the route points, in flying order
};

struct FlightChoice {
    std::vector<FlightRoute> routes;
    GeoPoint centre;                // used when there is no route
    std::string centreOrigin;       // "--centre", "the middle of waypoints.txt", ...
    std::optional<double> radiusNm; // beyond it, outside the corridor, entries are left out
    double corridorNm;
    std::vector<std::string> notes; // route files of the directory that were passed over
};

// The route files of the directory, B*.txt, in name order.
std::vector<std::string> DirectoryRouteFiles(const std::string& directory);

// The path of a route given with --route: a name without '/' is a file of
// the directory, anything else a path as given.
std::string GivenRoutePath(const std::string& directory, const std::string& file);

// Reads the routes (and waypoints.txt, then the offered points, to resolve
// them) and settles the
// centre: --centre, else the middle of the directory's waypoints, else the
// middle of filePoints (the points of the files being imported). False,
// with the reason in *error, when a route given with --route cannot be
// flown; a route file of the directory that cannot be flown is noted and
// passed over.
bool ChooseFlight(const FlightRequest& request, const std::vector<GeoPoint>& filePoints,
                  FlightChoice* choice, std::string* error);

// Metres from a point to the routes (to the centre when there is none).
double PointDistanceMetres(const FlightChoice& choice, GeoPoint point);
// Metres from a closed outline to the routes (to the centre when there is
// none): 0 when a route or the centre lies inside it or a route crosses it.
double OutlineDistanceMetres(const FlightChoice& choice, const std::vector<GeoPoint>& outline);

// Whether a distance lies beyond --radius and outside the corridor of a
// route.
bool BeyondRadius(const FlightChoice& choice, double metres);
// Whether a distance lies within the corridor of a route (never without a
// route).
bool InCorridor(const FlightChoice& choice, double metres);

// The lines of the summary that say what the choice was made by: the
// routes flown or the centre and where it came from, the radius.
std::vector<std::string> FlightSummaryLines(const FlightChoice& choice);

// "N zones left out beyond --radius 30 NM": one line of the summary for
// each reason of leaving out, the same in every importer.
std::string LeftOutLine(int count, const std::string& entry, const std::string& why);

// Nautical miles as the summaries write them ("20 NM", "2.5 NM").
std::string NmText(double nauticalMiles);
