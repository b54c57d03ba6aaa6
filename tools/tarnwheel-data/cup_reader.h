// SeeYou CUP waypoint files: a header line, then one waypoint a line as
// comma-separated fields (double-quoted strings may hold commas), ended by
// the "-----Related Tasks-----" line.
#pragma once

#include "geodesy.h"
#include "input_lines.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct CupWaypoint {
    int line; // line number in the file, from 1
    std::string name;
    std::string code;
    GeoPoint position;
    std::optional<double> elevationFeet;
    int style;                             // 0 when the field is empty or not a number
    std::optional<double> runwayDirection; // degrees
    std::optional<double> runwayMetres;
};

// The most waypoints read from one file (the largest published files hold a
// few tens of thousands), and the bytes of a name or code kept (the program
// shows 19 characters): what one file can take of memory stays bounded.
inline constexpr std::size_t MaxCupWaypoints = 100000;
inline constexpr std::size_t MaxCupNameBytes = 120;

struct CupFile {
    std::vector<CupWaypoint> waypoints;
    // Lines that could not be read as a waypoint: "line N: why".
    std::vector<std::string> refused;
};

// Reads the lines of a CUP file. A header line names the columns (name,
// code, country, lat, lon, elev, style, rwdir, rwlen, rwwidth, freq, desc,
// userdata, pics), in any order; without one the fields are taken in that
// order. A file of more than MaxCupWaypoints waypoints stops the reading
// (lines.Failed()).
CupFile ReadCup(InputLines& lines);
// The same over the text of a CUP file.
CupFile ReadCup(const std::string& text);

// The fields of one CUP line: separated by commas outside double quotes; a
// quoted field loses its quotes, and "" inside quotes is one quote.
std::vector<std::string> SplitCupFields(const std::string& line);

// DDMM.mmmN / DDDMM.mmmE to decimal degrees; false when malformed or out
// of range.
bool ParseCupLatitude(const std::string& text, double* degrees);
bool ParseCupLongitude(const std::string& text, double* degrees);
// "505.0m", "1657ft": feet. Empty: no value. False when malformed.
bool ParseCupElevation(const std::string& text, std::optional<double>* feet);
// "1200.0m", "3900ft", "0.5nm", "0.7ml": metres. Empty: no value. False when malformed.
bool ParseCupLength(const std::string& text, std::optional<double>* metres);
