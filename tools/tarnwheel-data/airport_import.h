// import-airports: OurAirports' airports.csv (and navaids.csv) as
// waypoints, for pilots without a CUP file: airports of the chosen types as
// airfields with their elevation and their longest surveyed runway, radio
// beacons as kind V.
#pragma once

#include "import_options.h"
#include "input_lines.h"
#include "message_list.h"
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

// The most waypoints airports.csv and navaids.csv may offer together, as
// many as one CUP file: a file with more stops the reading.
inline constexpr std::size_t MaxTableWaypoints = 100000;

// The airports of airports.csv, read line by line, whose type is among
// types; the rows without ident or readable position named in *left
// ("PATH:LINE: ..."). False, with the reason in *error, when its header
// lacks a needed column; past MaxTableWaypoints the lines are stopped.
bool AirportWaypoints(InputLines& lines, const std::string& path,
                      const std::vector<std::string>& types, const RunwayTable& runways,
                      std::vector<ImportedWaypoint>* waypoints, AirportCounts* counts,
                      MessageList* left, std::string* error);

// The radio beacons of navaids.csv (VOR, VOR-DME, VORTAC, NDB, NDB-DME,
// DME, TACAN), added to *waypoints; *others counts the rest, the beacons
// without ident or readable position named in *left.
bool NavaidWaypoints(InputLines& lines, const std::string& path,
                     std::vector<ImportedWaypoint>* waypoints, int* read, int* others,
                     MessageList* left, std::string* error);

ToolReport ImportAirports(const ImportOptions& options);
