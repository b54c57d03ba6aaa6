// The choices both importers share: where to write, which area to keep.
#pragma once

#include "geodesy.h"

#include <optional>
#include <string>

struct ImportOptions {
    std::string input;              // the CUP or OpenAir file
    std::string directory;          // the program directory written into
    std::optional<GeoPoint> centre; // default: the middle of the file's points
    std::optional<double> radiusNm; // default: no limit
    double groundFeet = 0.0;        // OpenAir: the ground under AGL limits
};
