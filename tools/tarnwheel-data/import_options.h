// The choices both importers share: where to write, which flight to keep
// the entries for.
#pragma once

#include "flight_choice.h"
#include "geodesy.h"

#include <optional>
#include <string>
#include <vector>

struct ImportOptions {
    std::string input;                     // the CUP file; the first OpenAir file
    std::vector<std::string> inputs;       // OpenAir: every file given, in order
    std::string directory;                 // the program directory written into
    std::vector<std::string> routes;       // --route, repeatable; none: the directory's B*.txt
    std::optional<GeoPoint> centre;        // without a route; default: see ChooseFlight
    std::optional<double> radiusNm;        // default: no limit
    double corridorNm = DefaultCorridorNm; // entries this near a route are never left out silently
    std::optional<double> belowFeet;       // OpenAir: zones whose floor is at or above it left out
    std::optional<double> groundLowFeet;   // OpenAir --ground LOW[,HIGH]: under AGL floors
    std::optional<double> groundHighFeet;  // under AGL ceilings
    // The waypoint importers' sources beside the input.
    std::string runways;                   // OurAirports runways.csv; empty: none
    std::string navaids;                   // import-airports: navaids.csv; empty: none
    std::vector<std::string> airportTypes; // import-airports: the types kept
    std::vector<std::string> kinds;        // --kinds: landable, turnpoints, navaids; none: all
    bool dryRun = false;                   // --dry-run: the summary only, nothing written
};
