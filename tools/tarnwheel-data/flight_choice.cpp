/*
 * Settles which routes or centre an import is measured against, then measures entries against
 * them. ChooseFlight comes first: it loads the waypoint table, reads each route through the
 * program's loader and fills a FlightChoice. The distance functions take that choice and return
 * metres, which BeyondRadius and InCorridor compare with limits held in nautical miles. Loading
 * works through the global WaypointTable and ActiveRoute, so it replaces what they held; the
 * measuring needs the FlightChoice alone.
 */
#include "flight_choice.h"

#include "counted.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "plane_geometry.h"
#include "platform/win_crt.h"
#include "program_files.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <limits>

#include <dirent.h>

// A directory that cannot be opened gives an empty list, the same as one without routes.
std::vector<std::string> DirectoryRouteFiles(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* listing = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            // Five characters is the shortest match, B.txt, and the test also keeps the
            // subtraction below from wrapping on short names. Case counts: b1.txt is passed by.
            if (name.size() >= 5 && name[0] == 'B' &&
                name.compare(name.size() - 4, 4, ".txt") == 0) {
                names.push_back(name);
            }
        }
        closedir(listing);
    }
    // readdir gives no fixed order. The sort goes by character, so B10.txt comes before B2.txt.
    std::sort(names.begin(), names.end());
    return names;
}

std::string GivenRoutePath(const std::string& directory, const std::string& file) {
    return file.find('/') == std::string::npos ? JoinPath(directory, file) : file;
}

namespace {

// The point a route name gives: the first waypoint of that name, as the
// program's loader takes it, else the point the import offers by it.
bool PointOfName(const wchar_t* name, const std::map<std::string, GeoPoint>& offered,
                 GeoPoint* point) {
    // The table is asked before the offered points, so a name found in both takes its position
    // from waypoints.txt.
    const std::int32_t i = FindWaypoint(name);
    if (i >= 0) {
        *point = GeoPoint{WaypointTable.latitude[i], WaypointTable.longitude[i]};
        return true;
    }
    const auto found = offered.find(Utf8Of(name));
    if (found == offered.end()) {
        return false;
    }
    *point = found->second;
    return true;
}

// Reads one route file as the program's Route command does, against the
// waypoint table already loaded and the points the import offers. False,
// with the reason, when the program would fly nothing with it.
bool ReadRoute(const FlightRequest& request, const std::string& file, FlightRoute* route,
               std::string* why) {
    // realpath needs an existing file, so a missing one is reported here before the loader is
    // called.
    char resolved[PATH_MAX];
    if (realpath(GivenRoutePath(request.directory, file).c_str(), resolved) == nullptr) {
        *why = "no such file";
        return false;
    }
    if (!PlatformPathFromPosix(resolved, ActiveRoute.fileName, RouteFileNameCapacity)) {
        *why = "its path is too long for the program";
        return false;
    }
    // The loader takes its file from ActiveRoute.fileName, which has to be set before this call.
    // The outcome is read back from ActiveRoute: no points, or NO-ROUTE as the first name, means
    // there is nothing to fly.
    ActiveRoute.nextPoint = 0;
    LoadRoute(nullptr);
    bool flown = ActiveRoute.count > 0 && std::wcscmp(ActiveRoute.name[0], L"NO-ROUTE") != 0;
    *why = "the program flies no route with it";
    route->file = file;
    route->points.clear();
    // One unresolved name ends the loop and rejects the whole route, as distances to a route with
    // a gap would mislead. The reason set above is then replaced by one that names the point.
    for (int k = 0; flown && k < ActiveRoute.count; ++k) {
        GeoPoint point{};
        flown = PointOfName(ActiveRoute.name[k], request.offeredPoints, &point);
        if (!flown) {
            *why = "\"" + Utf8Of(ActiveRoute.name[k]) + "\" is not in waypoints.txt" +
                   (request.offeredPoints.empty() ? "" : " nor in the imported file");
        }
        route->points.push_back(point);
    }
    // Clears the global route on success and failure alike, so that the next file starts afresh;
    // the points have been copied out by now.
    ResetActiveRoute();
    return flown;
}

// Sums the legs between neighbouring points; a route of one point has length 0.
double RouteLengthMetres(const FlightRoute& route) {
    double metres = 0.0;
    for (std::size_t k = 1; k < route.points.size(); ++k) {
        metres += DistanceMetres(route.points[k - 1], route.points[k]);
    }
    return metres;
}

// Five decimals of a degree are about one metre of latitude.
std::string Degrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", value);
    return text;
}

} // namespace

bool ChooseFlight(const FlightRequest& request, const std::vector<GeoPoint>& filePoints,
                  FlightChoice* choice, std::string* error) {
    *choice = FlightChoice{};
    choice->radiusNm = request.radiusNm;
    choice->corridorNm = request.corridorNm;
    if (!UseProgramDirectory(request.directory, error)) {
        return false;
    }
    // The table must be loaded before any route is read, since ReadRoute looks the route's names
    // up in it.
    ResetWaypointTable();
    LoadWaypoints();
    const bool given = !request.routeFiles.empty();
    const std::vector<std::string> files =
        given ? request.routeFiles : DirectoryRouteFiles(request.directory);
    for (const std::string& file : files) {
        FlightRoute route;
        std::string why;
        // A route asked for by name stops the import when it cannot be flown, while one merely
        // found in the directory becomes a note.
        if (ReadRoute(request, file, &route, &why)) {
            choice->routes.push_back(route);
        } else if (given) {
            *error = "--route " + file + ": " + why;
            return false;
        } else {
            choice->notes.push_back(file + " passed over: " + why);
        }
    }
    // The centre is settled even when there are routes, because the summary names it either way.
    if (request.centre) {
        choice->centre = *request.centre;
        choice->centreOrigin = "--centre";
    } else if (WaypointTable.count > 0) {
        std::vector<GeoPoint> waypoints;
        for (int i = 0; i < WaypointTable.count; ++i) {
            waypoints.push_back(GeoPoint{WaypointTable.latitude[i], WaypointTable.longitude[i]});
        }
        choice->centre = MiddleOf(waypoints);
        choice->centreOrigin = "the middle of waypoints.txt";
    } else {
        choice->centre = MiddleOf(filePoints);
        choice->centreOrigin = "the middle of the imported file";
    }
    return true;
}

double PointDistanceMetres(const FlightChoice& choice, GeoPoint point) {
    if (choice.routes.empty()) {
        return DistanceMetres(choice.centre, point);
    }
    // The plane is laid around the point itself, which makes the point the origin and keeps the
    // projection centred where the distance is wanted.
    const LocalPlane plane{point};
    const PlanePoint origin{0.0, 0.0};
    double nearest = std::numeric_limits<double>::infinity();
    for (const FlightRoute& route : choice.routes) {
        const std::vector<PlanePoint> points = ProjectedPoints(plane, route.points);
        for (std::size_t k = 0; k < points.size(); ++k) {
            // The last point is paired with itself, so a route of one point still counts: three
            // points give the segments 0-1, 1-2 and 2-2.
            const PlanePoint& next = points[k + 1 < points.size() ? k + 1 : k];
            nearest = std::min(nearest, DistanceToSegment(origin, points[k], next));
        }
    }
    return nearest;
}

double OutlineDistanceMetres(const FlightChoice& choice, const std::vector<GeoPoint>& outline) {
    if (outline.empty()) {
        // Infinity lies outside any finite corridor, so an entry without an outline goes beyond
        // the radius whenever one is set.
        return std::numeric_limits<double>::infinity();
    }
    const LocalPlane plane{MiddleOf(outline)};
    const std::vector<PlanePoint> shape = ProjectedPoints(plane, outline);
    if (choice.routes.empty()) {
        const PlanePoint centre = ToPlane(plane, choice.centre);
        return InsideOutline(centre, shape) ? 0.0 : DistanceToOutline(centre, shape);
    }
    // The least of: each route point to the outline, each outline point to
    // each leg; 0 when a route point lies inside or a leg crosses an edge.
    double reach = 0.0; // of the outline from its middle
    for (const PlanePoint& p : shape) {
        reach = std::max(reach, PlaneDistance(p, PlanePoint{0.0, 0.0}));
    }
    double nearest = std::numeric_limits<double>::infinity();
    for (const FlightRoute& route : choice.routes) {
        const std::vector<PlanePoint> points = ProjectedPoints(plane, route.points);
        for (std::size_t k = 0; k < points.size(); ++k) {
            // This also catches a leg that lies wholly inside the outline, which crosses no edge.
            if (InsideOutline(points[k], shape)) {
                return 0.0;
            }
            nearest = std::min(nearest, DistanceToOutline(points[k], shape));
            const PlanePoint& next = points[k + 1 < points.size() ? k + 1 : k];
            // A leg that passes the outline's circle farther than the
            // nearest so far has nothing nearer.
            if (DistanceToSegment(PlanePoint{0.0, 0.0}, points[k], next) - reach >= nearest) {
                continue;
            }
            for (std::size_t i = 0; i < shape.size(); ++i) {
                const PlanePoint& a = shape[i];
                // The remainder closes the outline: with four points, edge 3 runs from point 3
                // back to point 0.
                const PlanePoint& b = shape[(i + 1) % shape.size()];
                if (SegmentsCross(points[k], next, a, b)) {
                    return 0.0;
                }
                // Two segments that do not cross are nearest at an end of one of them. The leg's
                // ends were measured to the outline above, so the corners remain, and each is a
                // once.
                nearest = std::min(nearest, DistanceToSegment(a, points[k], next));
            }
        }
    }
    return nearest;
}

// With a radius of 10 NM and a corridor of 20 NM, an entry 15 NM from a route is kept; 15 NM from
// a bare centre it is beyond. Exactly on the radius is not beyond, and without a radius nothing
// is.
bool BeyondRadius(const FlightChoice& choice, double metres) {
    // The radius never reaches into a route's corridor: what lies there is
    // kept, or named when it is left out.
    return choice.radiusNm && metres > *choice.radiusNm * MetresPerNauticalMile &&
           !InCorridor(choice, metres);
}

bool InCorridor(const FlightChoice& choice, double metres) {
    return !choice.routes.empty() && metres <= choice.corridorNm * MetresPerNauticalMile;
}

std::vector<std::string> FlightSummaryLines(const FlightChoice& choice) {
    std::vector<std::string> lines;
    for (const FlightRoute& route : choice.routes) {
        lines.push_back("route " + route.file + ": " + Counted(route.points.size(), "point") +
                        ", " + NmText(RouteLengthMetres(route) / MetresPerNauticalMile));
    }
    const std::string centre = "centre " + Degrees(choice.centre.latitude) + "," +
                               Degrees(choice.centre.longitude) + " (" + choice.centreOrigin + ")";
    // The wording follows the same test as the distance functions, so it tells the reader what the
    // distances refer to.
    lines.push_back(choice.routes.empty() ? centre + ": distances measured from it"
                                          : centre + ": distances measured to the routes");
    for (const std::string& note : choice.notes) {
        lines.push_back(note);
    }
    if (choice.radiusNm) {
        lines.push_back("radius " + NmText(*choice.radiusNm));
    }
    return lines;
}

std::string LeftOutLine(int count, const std::string& entry, const std::string& why) {
    return Counted(static_cast<std::size_t>(count), entry) + " left out " + why;
}

std::string NmText(double nauticalMiles) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", nauticalMiles);
    std::string result = text;
    // A trailing .0 is dropped after rounding: 20 gives "20.0" and then "20 NM", 2.5 stays "2.5
    // NM", and 2.04 becomes "2 NM".
    if (result.size() > 2 && result.compare(result.size() - 2, 2, ".0") == 0) {
        result.resize(result.size() - 2);
    }
    return result + " NM";
}
