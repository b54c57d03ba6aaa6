// What waypoints.txt holds after an import: the pilot's own lines whole,
// what other sources wrote unless the program's capacity needs the room,
// and of the imported source what the flight needs: every waypoint a route
// names, the groups --kinds asks for within --radius, the nearest first;
// the runway slots for the airfields nearest the routes; unique names.
#pragma once

#include "flight_choice.h"
#include "source_state.h"
#include "tool_report.h"
#include "waypoint_import.h"
#include "waypoint_names.h"

#include <set>
#include <string>
#include <vector>

// The --kinds groups: "landable", "turnpoints", "navaids".
const char* GroupName(WaypointGroup group);
bool GroupOfName(const std::string& name, WaypointGroup* group);

// A waypoint line the tool wrote, read back; false when it is not one.
bool ReadWrittenLine(const std::string& line, ImportedWaypoint* waypoint);

struct WaypointFilePlan {
    std::vector<std::string> lines;        // after the header, each with its line feed
    std::vector<ImportedWaypoint> written; // every imported waypoint written, in file order
    int entries = 0;                       // data lines written, the pilot's included
    int corridorLeftOut = 0; // within the corridor of a route, left out for room (each named)
};

// Plans waypoints.txt for an import of offered (ids assigned) from source;
// updates *state to what is written and lists what was changed or left out
// in report.
WaypointFilePlan PlanWaypointFile(const std::vector<ImportedWaypoint>& offered,
                                  const std::string& source, const DataFileParts& parts,
                                  const FlightChoice& flight,
                                  const std::set<std::string>& routeNames,
                                  const std::vector<WaypointGroup>& kinds, SourceState* state,
                                  ToolReport* report);
