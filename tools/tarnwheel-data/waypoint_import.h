// CUP waypoints into waypoints.txt: names the program can use, kinds from
// the CUP styles, runway ends laid out from the runway's direction and
// length, and the capacity kept for the waypoints nearest the centre.
#pragma once

#include "cup_reader.h"
#include "import_options.h"
#include "tool_report.h"

#include <optional>
#include <string>
#include <vector>

struct ImportedWaypoint {
    std::string name; // as written: at most 19 characters, unique
    char kind;        // 'A' airfield, 'V' beacon, 'R' plain point
    GeoPoint position;
    double elevationFeet; // airfields only
    bool hasRunway;
    GeoPoint runwayEnd[2];
};

// The kind letter of a CUP style: 2, 4 and 5 airfields, 9 and 10 beacons,
// the rest plain points (masts and towers carry no height in CUP, so none
// becomes an obstacle).
char KindOfStyle(int style);

// The two runway ends laid half the length either way from the midpoint
// along the direction (degrees true): end 1 behind, end 2 ahead.
void RunwayEnds(GeoPoint midpoint, double directionDegrees, double metres, GeoPoint ends[2]);

// The waypoints to write, in the order written, with what was changed or
// dropped listed in report.
std::vector<ImportedWaypoint> SelectWaypoints(const CupFile& cup, const ImportOptions& options,
                                              ToolReport* report);

// The line of one waypoint in waypoints.txt, line feed included.
std::string WaypointLine(const ImportedWaypoint& waypoint);

// import-cup: reads options.input, writes options.directory/waypoints.txt
// and reads it back through the system's loader.
ToolReport ImportCup(const ImportOptions& options);
