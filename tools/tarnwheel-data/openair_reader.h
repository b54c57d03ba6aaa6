// OpenAir airspace files: AC class, AY type (Naviter's extension), AN name,
// AL/AH limits, DP points, V X= centres and V D= directions, DA/DB arcs and
// DC circles; "*" starts a comment, at the start of a line or after a
// command.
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
    int line;              // line of its AC record
    std::string classWord; // AC
    std::string typeWord;  // AY, empty when not given
    std::string name;
    AirspaceLimit floor;
    AirspaceLimit ceiling;
    std::vector<GeoPoint> outline;     // the true boundary, its arcs within chords outside them
    std::vector<std::string> problems; // "line N: why", for records not understood
    int outlineGaps = 0; // boundary records not understood: the outline may be too small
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

// SFC/GND/0; feet with or without ft, then MSL/AMSL/ALT or nothing; metres
// (m); FL65 or FL 65 (6500 ft), with a reference after it or not; 6500ft STD
// (a pressure altitude, 6500 ft as a flight level is); UNL/UNLIM/UNLTD
// UnlimitedFeet; a limit followed by AGL, AGND, ASFC or GND is marked above
// ground.
AirspaceLimit ParseOpenAirLimit(const std::string& text);

// An unlimited ceiling, in feet.
inline constexpr double UnlimitedFeet = 99999.0;
