// OpenAir airspace files: AC class, AN name, AL/AH limits, DP points, V X=
// centres and V D= directions, DA/DB arcs and DC circles; "*" comments.
// Each airspace comes out with its whole boundary as a dense outline.
#pragma once

#include "geodesy.h"
#include "input_lines.h"

#include <cstddef>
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

// The most a file may hold, far above any published one (a country's file
// holds a few thousand airspaces): airspaces, boundary points over all of
// them, and the bytes of a name kept (the program shows 19 characters).
inline constexpr std::size_t MaxOpenAirAirspaces = 30000;
inline constexpr std::size_t MaxOpenAirPoints = 1000000;
inline constexpr std::size_t MaxOpenAirNameBytes = 120;

// Reads the lines of an OpenAir file. A file of more than the most it may
// hold stops the reading (lines.Failed()). At most 20 problems of one kind
// are kept over all airspaces, the 20th followed by "... and N more like
// this".

std::vector<Airspace> ReadOpenAir(InputLines& lines);
// The same over the text of an OpenAir file.
std::vector<Airspace> ReadOpenAir(const std::string& text);

// "48:07:02 N 011:31:00 E", "48:07.038N 011:31.000E", seconds with
// decimals (60 carried into the minute): false when malformed or out of
// range, with the reason in *why when given.
bool ParseOpenAirPosition(const std::string& text, GeoPoint* position, std::string* why = nullptr);

// SFC/GND 0, feet with or without ft/MSL/AMSL, metres (m), FL65 (6500 ft),
// UNL/UNLIM 99999; an AGL (or ASFC/AGND) limit is marked above ground.
AirspaceLimit ParseOpenAirLimit(const std::string& text);

// Degrees of arc between arc points.
inline constexpr double ArcStepDegrees = 2.0;
