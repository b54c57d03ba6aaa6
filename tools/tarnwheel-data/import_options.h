// The choices both importers share: where to write, which area to keep.
#pragma once

#include "geodesy.h"

#include <optional>
#include <string>
#include <vector>

struct ImportOptions {
    std::string input;              // the CUP or OpenAir file
    std::string directory;          // the program directory written into
    std::optional<GeoPoint> centre; // default: the middle of the file's points
    std::optional<double> radiusNm; // default: no limit
    double groundFeet = 0.0;        // OpenAir: the ground under AGL limits
    // The waypoint importers' sources beside the input.
    std::string runways;                   // OurAirports runways.csv; empty: none
    std::string navaids;                   // import-airports: navaids.csv; empty: none
    std::vector<std::string> airportTypes; // import-airports: the types kept
};
