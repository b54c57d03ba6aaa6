// One airspace as a line of zones.txt: the class letter of the table, the
// limits in feet above sea level, and the outline laid around the true
// boundary with what one zone line holds (25 vertices and 399 characters,
// its line feed included), at the fewest decimals that keep every vertex
// within 50 m of where it was placed and the true boundary inside it.
#pragma once

#include "geodesy.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The letter of the zone table for an airspace: its AY type first
// (P/PROHIBITED P, R/RESTRICTED R, Q/DANGER N), else its AC class (A to G,
// P and R as they are, Q N, CTR D); '\0' for any other (written as M).
char ZoneLetterOf(const std::string& classWord, const std::string& typeWord = std::string());

// Rounding of the written coordinates stays within this, for every vertex,
// and leaves the true boundary inside the written outline or within the
// cover's tolerance (CoverToleranceMetres) of its edge.
inline constexpr double RoundingLimitMetres = 50.0;
// A zone line, its line feed included.
inline constexpr int ZoneLineLimit = 399;

// The fixed fields of a zone line (name, type word, the rest of a long
// name, class letter, limits), each field cut to its width.
struct ZoneFields {
    std::string name; // as the file gives it; written with '_' for blanks
    std::string word; // the type or class word
    char letter;
    double floorFeet;
    double ceilingFeet;
};

struct ZoneLine {
    std::string text;               // line feed included
    std::vector<GeoPoint> vertices; // as written, rounded
    int decimals;
    double excessMetres; // how far the written outline lies outside the true boundary
};

// The greatest distance between a vertex and its rounding to that many
// decimals, over every vertex.
double RoundingMetres(const std::vector<GeoPoint>& vertices, int decimals);

// How far a point lies from the flight, in metres.
using FlightDistance = std::function<double(GeoPoint)>;

// The index of the vertex nearest the flight, the first of those as near;
// 0 when there is none.
std::size_t NearestVertex(const std::vector<GeoPoint>& vertices, const FlightDistance& distance);

// The zone line of an outline; false, with the reason in *why, when it
// cannot be made a zone (fewer than three points, or fields that leave no
// room for three vertices). The program draws a zone only while its first
// vertex is near the aircraft, so with a distance given the written outline
// starts at its vertex nearest the flight.
bool MakeZoneLine(const ZoneFields& fields, const std::vector<GeoPoint>& outline, ZoneLine* line,
                  std::string* why, const FlightDistance& distance = FlightDistance());
