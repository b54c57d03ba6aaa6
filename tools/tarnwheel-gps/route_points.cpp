/*
 * Turns a route file and the waypoint table of a program directory into a list of RoutePoint
 * values. The loaders work through shared globals rather than paths passed to them, so the order
 * is fixed: program directory, waypoints, the route's file name, then the route. Each call
 * overwrites the file name and next point in ActiveRoute. When the route is refused, the reason is
 * worked out afterwards from ActiveRoute and WaypointTable.
 */
#include "route_points.h"

#include "app/program_directory.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "platform/win_crt.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

namespace {

// The absolute POSIX path of an existing file or directory, or "".
std::string RealPath(const std::string& path) {
    // realpath needs a buffer of PATH_MAX bytes, and it fails for a path that does not exist, so
    // the empty result doubles as the callers' existence check.
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string Narrow(const wchar_t* text) {
    std::string result;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        // Different names can become the same text here, so names are compared in their wide form
        // and narrowed only for output.
        result += *c < 0x80 ? static_cast<char>(*c) : '?';
    }
    return result;
}

bool WaypointExists(const wchar_t* name) {
    for (int i = 0; i < WaypointTable.count; ++i) {
        if (std::wcscmp(WaypointTable.name[i], name) == 0) {
            return true;
        }
    }
    return false;
}

// Why LoadRoute refused the file, read back from what it left behind.
std::string RouteRefusal(const std::string& routePath) {
    // The empty route has to be ruled out first, because the next test reads name[0].
    if (ActiveRoute.count == 0) {
        return routePath + " cannot be read or holds no route point";
    }
    if (std::wcscmp(ActiveRoute.name[0], L"NO-ROUTE") == 0) {
        return routePath + " is a NO-ROUTE file: it switches guidance off and has nothing to fly";
    }
    // Goes in route order, so the message names the first unknown point.
    for (int j = 0; j < ActiveRoute.count; ++j) {
        if (!WaypointExists(ActiveRoute.name[j])) {
            return routePath + ": no waypoint named \"" + Narrow(ActiveRoute.name[j]) +
                   "\" in waypoints.txt";
        }
    }
    return routePath + " has fewer than two points";
}

RoutePoint PointOf(int index) {
    RoutePoint point{};
    point.name = Narrow(WaypointTable.name[index]);
    point.latitude = WaypointTable.latitude[index];
    point.longitude = WaypointTable.longitude[index];
    point.airfield = WaypointTable.kind[index] == WaypointKindAirfield;
    point.elevationFeet = WaypointTable.elevation[index];
    // The index test comes before the runway array is read, and a first latitude of 0 means no
    // runway is given. Without a runway the coordinates keep the zeros from the initialiser.
    point.hasRunway =
        point.airfield && index < MaxRunways && WaypointTable.runwayLat1[index] != 0.0f;
    if (point.hasRunway) {
        point.runwayLatitude[0] = WaypointTable.runwayLat1[index];
        point.runwayLongitude[0] = WaypointTable.runwayLon1[index];
        point.runwayLatitude[1] = WaypointTable.runwayLat2[index];
        point.runwayLongitude[1] = WaypointTable.runwayLon2[index];
    }
    return point;
}

} // namespace

bool LoadRoutePoints(const std::string& directory, const std::string& routeFile,
                     std::vector<RoutePoint>* points, std::string* error) {
    // Points are added only after the last check has passed, so each failure leaves the list
    // empty.
    points->clear();
    const std::string directoryPath = RealPath(directory);
    if (directoryPath.empty()) {
        *error = "no program directory " + directory;
        return false;
    }
    // With directory /srv/nav, "alps.txt" becomes "/srv/nav/alps.txt", while "./alps.txt" holds a
    // slash and is resolved against the current working directory.
    const std::string given =
        routeFile.find('/') == std::string::npos ? directoryPath + "/" + routeFile : routeFile;
    const std::string routePath = RealPath(given);
    if (routePath.empty()) {
        *error = "no route file " + given;
        return false;
    }
    // The loaders read ProgramDirectory, which the system derives from the
    // path of its executable; any file name in the directory does.
    wchar_t modulePath[DataFilePathCapacity];
    if (!PlatformPathFromPosix((directoryPath + "/tarnwheel-gps").c_str(), modulePath,
                               DataFilePathCapacity) ||
        !GetProgramDirectory(modulePath)) {
        *error = "program directory path too long for the system: " + directoryPath;
        return false;
    }
    if (!LoadWaypoints()) {
        *error = "cannot read " + directoryPath + "/waypoints.txt";
        return false;
    }
    // LoadRoute is passed no path, so the name must be in ActiveRoute before the call.
    if (!PlatformPathFromPosix(routePath.c_str(), ActiveRoute.fileName, RouteFileNameCapacity)) {
        *error = "route file path too long: " + routePath;
        return false;
    }
    ActiveRoute.nextPoint = 0;
    if (!LoadRoute(nullptr)) {
        *error = RouteRefusal(routePath);
        return false;
    }
    // The entries of ActiveRoute.waypoint are indices into WaypointTable, so the table must not be
    // reloaded between LoadRoute and this loop.
    for (int k = 0; k < ActiveRoute.count; ++k) {
        points->push_back(PointOf(ActiveRoute.waypoint[k]));
    }
    return true;
}
