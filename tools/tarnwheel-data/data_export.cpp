/*
 * Loads a program directory's map data once and writes its waypoints and routes to one output and
 * its zones to another. RefuseOwnFile tests both paths before anything is loaded or staged.
 * Outputs go through the caller's StagedFiles, and the first failure returns at once with ok
 * false.
 */
#include "data_export.h"

#include "counted.h"
#include "map_data.h"
#include "own_files.h"
#include "program_files.h"
#include "waypoint_gpx.h"
#include "zone_export.h"

namespace {

bool StageWhole(StagedFiles* files, const std::string& path, const std::string& text,
                std::string* error) {
    if (!files->Stage(path, error)) {
        return false;
    }
    // Write gives no result here, so a failed write is learned from Written, which fills *error.
    files->Write(text);
    return files->Written(error);
}

} // namespace

ToolReport ExportDirectoryData(const std::string& directory, const std::string& waypointsPath,
                               const std::string& zonesPath, StagedFiles* files) {
    ToolReport report;
    for (const std::string* path : {&waypointsPath, &zonesPath}) {
        if (!path->empty() && RefuseOwnFile(directory, *path, &report)) {
            return report;
        }
    }
    MapData data;
    if (!LoadMapData(directory, &data, &report.error)) {
        report.ok = false;
        return report;
    }
    if (!waypointsPath.empty()) {
        if (!StageWhole(files, waypointsPath, GpxOfWaypoints(data), &report.error)) {
            report.ok = false;
            return report;
        }
        std::size_t routes = 0;
        // A route without points becomes a warning with its refusal and is not counted, so the
        // summary gives the routes that have points.
        for (const MapRoute& route : data.routes) {
            if (route.points.empty()) {
                report.warnings.push_back(route.file + ": left out: it " + route.refusal);
            } else {
                ++routes;
            }
        }
        report.summaries.push_back(
            waypointsPath + ": " + Counted(data.waypoints.size(), "waypoint") + ", " +
            Counted(routes, "route") + (data.hasWaypointFile ? "" : " (no waypoints.txt)"));
    }
    if (!zonesPath.empty()) {
        // The output name alone picks the format: a name that IsKmlName does not accept gets
        // GeoJSON.
        const std::string text = IsKmlName(zonesPath) ? KmlOfZones(data) : GeoJsonOfZones(data);
        if (!StageWhole(files, zonesPath, text, &report.error)) {
            report.ok = false;
            return report;
        }
        std::size_t written = 0;
        for (const MapZone& zone : data.zones) {
            if (zone.vertices.empty()) {
                report.warnings.push_back("zone " + zone.name + ": left out: it has no vertex");
            } else {
                ++written;
            }
        }
        report.summaries.push_back(zonesPath + ": " + Counted(written, "zone"));
    }
    return report;
}
