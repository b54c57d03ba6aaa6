// Waypoints into waypoints.txt: names the program can use, the capacity
// kept for the waypoints nearest the centre, the runway slots for the
// nearest airfields, and the file read back through the system's loader.
// The CUP import: kinds from the CUP styles, runway ends surveyed or laid
// out from the runway's direction and length.
#pragma once

#include "cup_reader.h"
#include "import_options.h"
#include "runway_table.h"
#include "tool_report.h"

#include <optional>
#include <string>
#include <vector>

// Where an airfield's runway ends come from.
enum class RunwayEndsFrom { None, Surveyed, Laid };

// The groups --kinds chooses from: airfields and outlanding fields, the
// other points, radio beacons.
enum class WaypointGroup { Landable, Turnpoint, Navaid };

struct ImportedWaypoint {
    std::string id;    // unique in its source (see AssignIds)
    std::string file;  // the source file when not the input
    int line;          // in the source file
    std::string given; // the name in the source: CUP code or name, airport or navaid ident
    std::string name;  // as written: at most 19 characters, unique
    char kind;         // 'A' airfield, 'V' beacon, 'R' plain point
    WaypointGroup group;
    GeoPoint position;
    std::optional<double> elevationFeet; // airfields only
    RunwayEndsFrom runwayFrom;
    GeoPoint runwayEnd[2];
    bool hasRunway; // written with its runway ends
};

// The kind letter of a CUP style: 2, 4 and 5 airfields, 9 and 10 beacons,
// the rest plain points (masts and towers carry no height in CUP, so none
// becomes an obstacle).
char KindOfStyle(int style);

// The two runway ends laid half the length either way from the midpoint
// along the direction (degrees true): end 1 behind, end 2 ahead.
void RunwayEnds(GeoPoint midpoint, double directionDegrees, double metres, GeoPoint ends[2]);

// The waypoints a CUP file offers, airfields with their runway ends: the
// surveyed ones of runways (when given and matched), else laid out.
std::vector<ImportedWaypoint> CupWaypoints(const CupFile& cup, const RunwayTable* runways);

// The line of one waypoint in waypoints.txt, line feed included.
std::string WaypointLine(const ImportedWaypoint& waypoint);

// Chooses from the offered waypoints by the flight, merges them into
// options.directory/waypoints.txt beside the pilot's lines and the other
// sources' (remembered in sources.txt), reads the file back through the
// system's loader and checks that the routes still hold; the summary names
// the source as readSummary says and counts the airfields by their runway
// ends.
void WriteWaypoints(std::vector<ImportedWaypoint> offered, const ImportOptions& options,
                    const std::string& readSummary, ToolReport* report);

// Reads options.runways when given; false, with the error in report.
bool ReadRunwaysOption(const ImportOptions& options, RunwayTable* table, ToolReport* report);

// import-cup: reads options.input (and options.runways), writes
// options.directory/waypoints.txt.
ToolReport ImportCup(const ImportOptions& options);
