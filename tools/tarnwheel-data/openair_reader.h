// OpenAir airspace files: AC class, AN name, AL/AH limits, DP points, V X=
// centres and V D= directions, DA/DB arcs and DC circles; "*" comments.
// Each airspace comes out with its whole boundary as a dense outline.
#pragma once

#include "geodesy.h"
#include "input_lines.h"

#include <optional>
#include <string>
#include <vector>

struct AirspaceLimit {
    std::string text; // as the file gives it
    double feet;      // above sea level; AGL limits relative to the ground
    bool aboveGround; // an AGL limit
    bool readable;
};

struct Airspace {
    int line; // line of its AC record
    std::string classWord;
    std::string name;
    AirspaceLimit floor;
    AirspaceLimit ceiling;
    std::vector<GeoPoint> outline;     // the true boundary, arcs as points 2 degrees apart
    std::vector<std::string> problems; // "line N: why", for records not understood
};

// Reads the lines of an OpenAir file.
std::vector<Airspace> ReadOpenAir(InputLines& lines);
// The same over the text of an OpenAir file.
std::vector<Airspace> ReadOpenAir(const std::string& text);

// "48:07:02 N 011:31:00 E", "48:07.038N 011:31.000E": false when malformed.
bool ParseOpenAirPosition(const std::string& text, GeoPoint* position);

// SFC/GND 0, feet with or without ft/MSL/AMSL, metres (m), FL65 (6500 ft),
// UNL/UNLIM 99999; an AGL (or ASFC/AGND) limit is marked above ground.
AirspaceLimit ParseOpenAirLimit(const std::string& text);

// Degrees of arc between arc points.
inline constexpr double ArcStepDegrees = 2.0;
