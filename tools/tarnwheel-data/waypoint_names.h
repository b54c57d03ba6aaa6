// The names and ids of imported waypoints: an id unique in the source, by
// which a re-import knows its entries again, and a name the program can
// use (at most 19 characters, no separators, unique in waypoints.txt).
#pragma once

#include "source_state.h"
#include "waypoint_import.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

// Gives every offered waypoint an id unique in its source: its given name,
// with "#2", "#3", ... for later ones of the same name.
void AssignIds(std::vector<ImportedWaypoint>* offered);

// The name as given, with separators and a leading comment mark made '_'.
std::string BaseName(const std::string& given);
// At most 19 characters and not yet taken: cut, then numbered, the base cut
// back so that base and number together stay within 19.
std::string UniqueName(const std::string& base, std::set<std::string>* taken);

// The name each offered waypoint (ids assigned) is first in line for: the
// one its source's last import gave it, else its given name made fit; of
// several with one name the first in the file.
std::vector<std::pair<std::string, GeoPoint>>
OfferedNames(const std::vector<ImportedWaypoint>& offered, const SourceState& state,
             const std::string& source);
