// OurAirports' runways.csv as the importers use it: every open runway whose
// two thresholds are surveyed, found by its airport's ident or by where it
// lies.
#pragma once

#include "geodesy.h"
#include "input_lines.h"

#include <string>
#include <unordered_map>
#include <vector>

struct SurveyedRunway {
    std::string airport; // airport_ident
    std::string name;    // "08/26" from le_ident and he_ident
    double lengthFeet;   // length_ft, else the distance between the thresholds
    GeoPoint end[2];     // the low and the high end's threshold
    GeoPoint middle;     // halfway between the thresholds
    double heading;      // degrees true from the low end to the high end
};

struct RunwayTable {
    std::vector<SurveyedRunway> runways;
    std::unordered_map<std::string, std::vector<int>> byAirport;
    std::unordered_map<long long, std::vector<int>> byCell; // of the middles
    int read = 0;                                           // records read
    int closed = 0;                                         // closed, never used
    int unsurveyed = 0;                                     // open, without both thresholds
};

// The most surveyed runways one table may hold (OurAirports has some
// 48,000 runways in all): a file with more stops the reading.
inline constexpr std::size_t MaxSurveyedRunways = 100000;

// Reads runways.csv line by line. False, with the reason in *error, when
// its header lacks a column the matching needs; past MaxSurveyedRunways the
// lines are stopped (lines.Failed()) with one line that says so.
bool ReadRunwayTable(InputLines& lines, RunwayTable* table, std::string* error);

// The same over the text of runways.csv.
bool ReadRunwayTable(const std::string& text, RunwayTable* table, std::string* error);

// The indices of the runways whose middle may lie within the distance of a
// point (a superset: the caller measures).
std::vector<int> RunwaysAround(const RunwayTable& table, GeoPoint point, double metres);
