/*
 * Copies what the program's loaders leave in their global tables into plain values for the map.
 * The order matters: the directory is set first, then the waypoints are loaded, then the zones,
 * and the routes last, because a route's points are indexes into the waypoint table. Routes share
 * the single ActiveRoute, so they are loaded one at a time and copied out before the next. The
 * tables are global state, which makes loading unfit for several threads at once.
 */
#include "map_data.h"

#include "flight_choice.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "platform/win_crt.h"
#include "program_files.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include <sys/stat.h>

namespace {

MapPoint PlaceOf(float latitude, float longitude) {
    return MapPoint{DecimalOf(latitude), DecimalOf(longitude)};
}

// The letters of the waypoint kinds the loader knows, by kind code.
char KindLetter(std::int32_t kind) {
    static const char letters[] = " AENORUV";
    // The kind is the index into the letters, with a blank at 0: kind 1 gives A and kind 7 gives
    // V. Codes outside 0 to 7 give a blank too.
    return kind >= 0 && kind < 8 ? letters[kind] : ' ';
}

// The directory's route files that are regular files, sorted.
std::vector<std::string> RouteFileNames(const std::string& directory) {
    std::vector<std::string> names;
    for (const std::string& name : DirectoryRouteFiles(directory)) {
        struct stat info {};
        // stat follows symbolic links, so a link to a regular file counts; a name that cannot be
        // examined is left out.
        if (stat(JoinPath(directory, name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            names.push_back(name);
        }
    }
    return names;
}

// The route as LoadRoute leaves it: its points when it loads, else why not.
MapRoute LoadMapRoute(const std::string& directory, const std::string& file) {
    MapRoute route;
    route.file = file;
    char resolved[PATH_MAX];
    const std::string path = JoinPath(directory, file);
    // Clears what an earlier route left, so that its names and count cannot be mistaken for this
    // one's.
    ResetActiveRoute();
    // The path is made absolute and put into ActiveRoute.fileName, within its capacity, before
    // LoadRoute is called with no path of its own.
    if (realpath(path.c_str(), resolved) == nullptr ||
        !PlatformPathFromPosix(resolved, ActiveRoute.fileName, RouteFileNameCapacity)) {
        route.refusal = "cannot be read";
        return route;
    }
    const bool loaded = LoadRoute(nullptr);
    // Copied whether or not the route loaded, as the refusal below quotes these names.
    for (int k = 0; k < ActiveRoute.count; ++k) {
        route.names.push_back(Utf8Of(ActiveRoute.name[k]));
    }
    if (loaded) {
        for (int k = 0; k < ActiveRoute.count; ++k) {
            const int index = ActiveRoute.waypoint[k];
            route.points.push_back(
                PlaceOf(WaypointTable.latitude[index], WaypointTable.longitude[index]));
        }
    } else if (ActiveRoute.count == 0) {
        // Tested first, since the next test reads name[0].
        route.refusal = "holds no route point";
    } else if (std::wcscmp(ActiveRoute.name[0], L"NO-ROUTE") == 0) {
        route.refusal = "switches guidance off (NO-ROUTE)";
    } else {
        // Stops at the first name that is not found, as setting the refusal ends the loop.
        for (int k = 0; k < ActiveRoute.count && route.refusal.empty(); ++k) {
            if (FindWaypoint(ActiveRoute.name[k]) < 0) {
                route.refusal = "names " + route.names[k] +
                                ", which is not in waypoints.txt: the program refuses it";
            }
        }
        // Reached when every name is known and the route still did not load.
        if (route.refusal.empty()) {
            route.refusal = "has fewer than two points";
        }
    }
    ResetActiveRoute();
    return route;
}

} // namespace

// Goes through the shortest decimal text that gives the same float, so the double is the number as
// it was likely written: the float nearest 47.1 widens to about 47.0999985, but comes back from
// here as 47.1. One byte of the buffer is kept for the terminator.
double DecimalOf(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

// Starts from empty data, so nothing of an earlier load remains. Only an unusable directory is a
// failure; missing waypoints are recorded in hasWaypointFile.
bool LoadMapData(const std::string& directory, MapData* data, std::string* error) {
    *data = MapData{};
    if (!UseProgramDirectory(directory, error)) {
        return false;
    }
    data->hasWaypointFile = LoadWaypoints();
    for (int i = 0; i < WaypointTable.count; ++i) {
        MapWaypoint waypoint{};
        waypoint.name = Utf8Of(WaypointTable.name[i]);
        waypoint.place = PlaceOf(WaypointTable.latitude[i], WaypointTable.longitude[i]);
        const std::int32_t kind = WaypointTable.kind[i];
        waypoint.kind = kind == WaypointKindAirfield   ? MapWaypointKind::Airfield
                        : kind == WaypointKindObstacle ? MapWaypointKind::Obstacle
                                                       : MapWaypointKind::Point;
        waypoint.kindLetter = KindLetter(kind);
        waypoint.elevationFeet = WaypointTable.elevation[i];
        // The view draws a runway only where its first latitude is not 0.
        waypoint.hasRunway = waypoint.kind == MapWaypointKind::Airfield && i < MaxRunways &&
                             WaypointTable.runwayLat1[i] != 0.0f;
        // Without a runway both ends keep the zeros of the initialisation, so hasRunway must be
        // checked before they are used.
        if (waypoint.hasRunway) {
            waypoint.runwayEnd[0] =
                PlaceOf(WaypointTable.runwayLat1[i], WaypointTable.runwayLon1[i]);
            waypoint.runwayEnd[1] =
                PlaceOf(WaypointTable.runwayLat2[i], WaypointTable.runwayLon2[i]);
        }
        data->waypoints.push_back(waypoint);
    }
    LoadZones();
    for (int z = 0; z < ZoneTable.count; ++z) {
        const ZoneRecord& record = ZoneTable.zone[z];
        MapZone zone;
        zone.name = Utf8Of(record.name);
        const std::int32_t zoneClass = record.zoneClass;
        // The class is checked against the table before it is used as an index; one outside it
        // shows as a question mark.
        zone.classLetter = zoneClass >= 0 && zoneClass < ZoneClassCount
                               ? static_cast<char>(ZoneClassLetters[zoneClass][0])
                               : '?';
        zone.floorFeet = record.floor;
        zone.ceilingFeet = record.ceiling;
        // Joins the texts that are not empty with single spaces: "A", "" and "B" become "A B".
        for (const wchar_t* text : {record.text2, record.text3, record.text4}) {
            if (*text != L'\0') {
                zone.texts += (zone.texts.empty() ? "" : " ") + Utf8Of(text);
            }
        }
        // Bounded by the array size as well as the record's own count.
        for (int v = 0; v < record.vertexCount && v < MaxZoneVertices; ++v) {
            zone.vertices.push_back(PlaceOf(record.latitude[v], record.longitude[v]));
        }
        data->zones.push_back(zone);
    }
    for (const std::string& file : RouteFileNames(directory)) {
        data->routes.push_back(LoadMapRoute(directory, file));
    }
    return true;
}

// The pointer is into data.routes, so it holds only while data lives and its routes are not
// changed. The name must match exactly, including case.
const MapRoute* FindMapRoute(const MapData& data, const std::string& file) {
    for (const MapRoute& route : data.routes) {
        if (route.file == file) {
            return &route;
        }
    }
    return nullptr;
}

// A floor of 1500 and a ceiling of 4500 give "1500-4500 ft".
std::string ZoneLimitsText(const MapZone& zone) {
    return std::to_string(zone.floorFeet) + "-" + std::to_string(zone.ceilingFeet) + " ft";
}
