// Zone lines that other imports wrote, as zones.txt holds them: their
// outline for the distance to the flight, and their vertices turned to
// start nearest the flight, since the program draws a zone only while its
// first vertex lies near the aircraft.
#pragma once

#include "geodesy.h"
#include "openair_reader.h"
#include "zone_line.h"

#include <string>
#include <vector>

// The outline of a zone line the tool wrote (seven fixed fields, then
// latitude and longitude pairs, one space between each); false when it is
// not one.
bool ZoneLineOutline(const std::string& line, std::vector<GeoPoint>* outline);

// The same line with its vertex pairs turned, unchanged, to start at the
// vertex nearest the flight.
std::string ZoneLineFromNearest(const std::string& line, const FlightDistance& distance);

// Both from one reading of the line: its outline as ZoneLineOutline gives it
// and, in *turned, the line as ZoneLineFromNearest gives it (unchanged
// without a distance). False when the line holds no outline.
bool TurnZoneLine(const std::string& line, const FlightDistance& distance,
                  std::vector<GeoPoint>* outline, std::string* turned);

// The id of each airspace of a file, unique in it: its name (ZONE and its
// line when it has none), with "#2", "#3", ... for later ones of that name.
std::vector<std::string> AirspaceIds(const std::vector<Airspace>& airspaces);
