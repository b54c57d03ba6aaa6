/*
 * Draws a program directory into a PNG and reports what was drawn. The data is loaded through
 * LoadMapData, a frame is fitted around all points or those of one route, and the picture is made
 * in memory before the file is replaced. Each step that fails returns at once with its error, so
 * the output file is touched only after a successful drawing. Routes that did not load do not stop
 * the map; they end as warnings.
 */
#include "map_command.h"

#include "counted.h"
#include "map_data.h"
#include "map_frame.h"
#include "map_image.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "own_files.h"
#include "program_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>

namespace {

std::string Number(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Qt's fonts need a QGuiApplication, not a display; Qt wants a private
// runtime directory, made for the run when the user has none.
bool DrawPng(const MapData& data, const MapFrame& frame, const std::string& focus,
             std::string* png) {
    // Set before the QGuiApplication is made, which reads it while starting.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string runtime;
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        // mkdtemp replaces the XXXXXX in place, so the pattern then holds the real path. If it
        // fails, runtime stays empty and the drawing goes on without the directory.
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnwheel-map-XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) {
            runtime = pattern;
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
    }
    // Declared outside the block so that it outlives the application. The block ends the
    // application before its runtime directory is removed below.
    bool saved = false;
    {
        int argc = 1;
        char name[] = "tarnwheel-data";
        // QGuiApplication keeps references to argc and argv, so both must live as long as it does.
        char* argv[] = {name, nullptr};
        QGuiApplication application(argc, argv);
        const QImage image = DrawMap(data, frame, focus);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        saved = image.save(&buffer, "PNG");
        png->assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    // Only a directory made above is removed, and the variable goes back to being unset. The error
    // code overload keeps a failed removal from throwing.
    if (!runtime.empty()) {
        std::error_code code;
        std::filesystem::remove_all(runtime, code);
        unsetenv("XDG_RUNTIME_DIR");
    }
    return saved;
}

} // namespace

ToolReport MapDirectory(const MapOptions& options) {
    ToolReport report;
    // Checked before anything is loaded or written.
    if (RefuseOwnFile(options.directory, options.pngPath, &report)) {
        return report;
    }
    MapData data;
    if (!LoadMapData(options.directory, &data, &report.error)) {
        report.ok = false;
        return report;
    }
    std::vector<MapPoint> points = PointsOfMap(data);
    // FrameAround thus always gets at least one point; the route's branch below makes the same
    // check for its own points.
    if (points.empty()) {
        report.ok = false;
        report.error = options.directory +
                       ": no waypoint, zone or route the program would load: nothing to draw";
        return report;
    }
    if (!options.route.empty()) {
        const MapRoute* route = FindMapRoute(data, options.route);
        if (route == nullptr) {
            report.ok = false;
            report.error = "--route " + options.route + ": no such route file in " +
                           options.directory + " (a B*.txt there)";
            return report;
        }
        // A route without points is one that did not load; its refusal says why.
        if (route->points.empty()) {
            report.ok = false;
            report.error = "--route " + options.route + " " + route->refusal;
            return report;
        }
        // Only the frame narrows to the route: DrawPng still gets all the data, so neighbouring
        // zones and waypoints can appear around it.
        points = route->points;
    }
    const MapFrame frame = FrameAround(points, options.size);
    std::string png;
    if (!DrawPng(data, frame, options.route, &png)) {
        report.ok = false;
        report.error = "cannot draw the map of " + options.directory;
        return report;
    }
    if (!ReplaceFile(options.pngPath, png, &report.error)) {
        report.ok = false;
        return report;
    }
    std::size_t drawnRoutes = 0;
    for (const MapRoute& route : data.routes) {
        // Counts the routes that loaded: with three route files of which one was refused, the
        // summary says two, and the warning at the end names the third.
        drawnRoutes += route.points.empty() ? 0 : 1;
    }
    report.summaries.push_back(options.pngPath + ": " + std::to_string(frame.width) + " x " +
                               std::to_string(frame.height) + " px, north up, centre " +
                               Number("%.4f", frame.centre.latitude) + "," +
                               Number("%.4f", frame.centre.longitude) + ", " +
                               Number("%g", ScaleBarNm(frame)) + " NM on the scale bar");
    report.summaries.push_back("drawn: " + Counted(data.waypoints.size(), "waypoint") + ", " +
                               Counted(data.zones.size(), "zone") + ", " +
                               Counted(drawnRoutes, "route") +
                               (data.hasWaypointFile ? "" : " (no waypoints.txt)"));
    // A full table may have passed lines over: what the program will not
    // know is not drawn either.
    if (data.waypoints.size() >= static_cast<std::size_t>(MaxWaypoints)) {
        report.warnings.push_back("waypoints.txt fills the program's " +
                                  std::to_string(MaxWaypoints) +
                                  " waypoints: any line beyond is neither loaded nor drawn "
                                  "(tarnwheel-data check names them)");
    }
    if (data.zones.size() >= static_cast<std::size_t>(MaxZones)) {
        report.warnings.push_back("zones.txt fills the program's " + std::to_string(MaxZones) +
                                  " zones: any line beyond is neither loaded nor drawn "
                                  "(tarnwheel-data check names them)");
    }
    for (const MapRoute& route : data.routes) {
        if (route.points.empty()) {
            report.warnings.push_back(route.file + ": not drawn: it " + route.refusal);
        }
    }
    return report;
}
