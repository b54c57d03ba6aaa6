/*
 * Compares what the route files name with the waypoint table at two moments. RouteReferences runs
 * each file through the program's loader and notes the point each name has at that time;
 * BrokenRoutes looks the names up again and reports those missing or moved. Both use the global
 * WaypointTable, so the references have to be gathered before new waypoints are loaded, or no move
 * can show. Reading a route also overwrites the global ActiveRoute.
 */
#include "route_check.h"

#include "flight_choice.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "platform/win_crt.h"
#include "program_files.h"
#include "text_fields.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

namespace {

// When several waypoints share a name, the first in the table is taken; capitals and small letters
// must match.
std::optional<GeoPoint> PointNamed(const std::string& name) {
    for (int i = 0; i < WaypointTable.count; ++i) {
        if (Utf8Of(WaypointTable.name[i]) == name) {
            return GeoPoint{WaypointTable.latitude[i], WaypointTable.longitude[i]};
        }
    }
    return std::nullopt;
}

// The name a route line gives as the loader reads it: leading spaces
// skipped, up to the first space; comments and lines under 3 characters
// give none.
std::string NameOfLine(std::string line) {
    // Taken off before the length test, so a line of two letters and a carriage return is still
    // too short.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.size() < 3 || line[0] == '#') {
        return "";
    }
    const std::size_t begin = line.find_first_not_of(' ');
    if (begin == std::string::npos) {
        return "";
    }
    // When no space follows, find gives npos and the length reaches past the end, so substr takes
    // the rest of the line.
    return line.substr(begin, line.find(' ', begin) - begin);
}

// The names of one route file as the program's loader reads them, with
// their lines.
void AddReferences(const std::string& path, const std::string& label,
                   std::vector<RouteReference>* references) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr ||
        !PlatformPathFromPosix(resolved, ActiveRoute.fileName, RouteFileNameCapacity)) {
        return;
    }
    ActiveRoute.nextPoint = 0;
    LoadRoute(nullptr);
    // The count is tested first, since the first name means something only when there is a point.
    if (ActiveRoute.count > 0 && std::wcscmp(ActiveRoute.name[0], L"NO-ROUTE") == 0) {
        ResetActiveRoute();
        return;
    }
    std::string text;
    ReadWholeFile(path, &text);
    const std::vector<std::string> lines = LinesOf(WithoutByteOrderMark(AsUtf8(text)));
    std::size_t next = 0;
    for (int k = 0; k < ActiveRoute.count; ++k) {
        const std::string name = Utf8Of(ActiveRoute.name[k]);
        int line = 0;
        for (std::size_t at = next; at < lines.size() && line == 0; ++at) {
            if (NameOfLine(lines[at]) == name) {
                line = static_cast<int>(at) + 1;
                next = at + 1;
            }
        }
        references->push_back(RouteReference{label, line, name, PointNamed(name)});
    }
    ResetActiveRoute();
}

} // namespace

std::vector<RouteReference> RouteReferences(const std::string& directory,
                                            const std::vector<std::string>& given) {
    std::vector<RouteReference> references;
    std::set<std::string> read; // each file once, however it is named
    const auto add = [&](const std::string& path, const std::string& label) {
        char resolved[PATH_MAX];
        // insert tells whether the resolved path is new. The directory's files come first, so a
        // given file that is also one of them keeps its name in the directory as label. A path
        // that does not resolve is passed over.
        if (realpath(path.c_str(), resolved) != nullptr && read.insert(resolved).second) {
            AddReferences(path, label, &references);
        }
    };
    for (const std::string& name : DirectoryRouteFiles(directory)) {
        add(JoinPath(directory, name), name);
    }
    // The given ones resolved as the flight is chosen by them.
    for (const std::string& file : given) {
        add(GivenRoutePath(directory, file), file);
    }
    return references;
}

std::set<std::string> RouteNames(const std::vector<RouteReference>& references) {
    std::set<std::string> names;
    for (const RouteReference& reference : references) {
        names.insert(reference.name);
    }
    return names;
}

std::vector<std::string> BrokenRoutes(const std::vector<RouteReference>& references) {
    std::vector<std::string> broken;
    for (const RouteReference& reference : references) {
        const std::string where = reference.file + " line " + std::to_string(reference.line) +
                                  ": \"" + reference.name + "\" ";
        const std::optional<GeoPoint> now = PointNamed(reference.name);
        if (!now) {
            // A point noted earlier means the name was lost since; without one it was missing
            // already.
            broken.push_back(
                where +
                (reference.before ? "is no longer in waypoints.txt" : "is not in waypoints.txt") +
                ": the route fails with \"Route error\"");
        } else if (reference.before &&
                   DistanceMetres(*reference.before, *now) >= RouteMovedMetres) {
            // A move of exactly RouteMovedMetres counts. A name that had no point before and has
            // one now is not reported.
            broken.push_back(
                where + "now names a point " +
                NmText(DistanceMetres(*reference.before, *now) / MetresPerNauticalMile) +
                " from the one it named");
        }
    }
    return broken;
}
