// OpenAir airspaces into zones.txt: the class letters of the table, limits
// in feet above sea level, and each outline simplified to what one zone line
// holds (25 vertices and 399 characters, its line feed included) with the
// fewest decimals that keep every vertex within 50 m.
#pragma once

#include "import_options.h"
#include "openair_reader.h"
#include "tool_report.h"

#include <string>
#include <vector>

// The letter of the zone table for an OpenAir class word: A to G, P and R
// as they are, Q (danger) N, CTR D; '\0' for any other (written as M).
char ZoneLetterOf(const std::string& classWord);

// Zones departing more than this from the true boundary are listed.
inline constexpr double DepartureLimitMetres = 0.25 * MetresPerNauticalMile;
// Rounding of the written coordinates stays within this.
inline constexpr double RoundingLimitMetres = 50.0;
// A zone line, its line feed included, and its vertices.
inline constexpr int ZoneLineLimit = 399;

struct ImportedZone {
    int line;         // of the AC record
    std::string text; // the zone's line, line feed included
    int vertices;
    int decimals;
    double departureMetres; // of the written outline from the true one
    GeoPoint middle;
};

// The line of one airspace, its outline simplified to fit; false, with the
// reason in *why, when it cannot be made a zone (fewer than three points).
bool MakeZone(const Airspace& airspace, const std::string& name, char letter, double floorFeet,
              double ceilingFeet, ImportedZone* zone, std::string* why);

// import-openair: reads options.input, writes options.directory/zones.txt
// and reads it back through the system's loader.
ToolReport ImportOpenAir(const ImportOptions& options);
