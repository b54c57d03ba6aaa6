// import-airports: OurAirports' airports.csv (and navaids.csv) as
// waypoints, for pilots without a CUP file: airports of the chosen types as
// airfields with their elevation and their longest surveyed runway, radio
// beacons as kind V.
#pragma once

#include "import_options.h"
#include "runway_table.h"
#include "tool_report.h"
#include "waypoint_import.h"

#include <string>
#include <vector>

// The types kept without --types.
extern const std::vector<std::string> DefaultAirportTypes;

// True for a type airports.csv uses for an airport that is not closed.
bool IsAirportType(const std::string& type);

struct AirportCounts {
    int read = 0;
    int closed = 0;
    int otherType = 0;
    int unreadable = 0; // no ident or no position
};

// The airports of the text of airports.csv whose type is among types; false,
// with the reason in *error, when its header lacks a needed column.
bool AirportWaypoints(const std::string& text, const std::vector<std::string>& types,
                      const RunwayTable& runways, std::vector<ImportedWaypoint>* waypoints,
                      AirportCounts* counts, std::string* error);

// The radio beacons of the text of navaids.csv (VOR, VOR-DME, VORTAC, NDB,
// NDB-DME, DME, TACAN); *others counts the rest.
bool NavaidWaypoints(const std::string& text, std::vector<ImportedWaypoint>* waypoints, int* read,
                     int* others, std::string* error);

ToolReport ImportAirports(const ImportOptions& options);
