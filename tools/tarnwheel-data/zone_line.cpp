#include "zone_line.h"

#include "navdb/zone_file.h"
#include "outline_simplify.h"
#include "program_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Fewest characters for a number of that many decimals: no trailing zeros.
std::string Compact(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0') {
            result.pop_back();
        }
        if (result.back() == '.') {
            result.pop_back();
        }
    }
    if (result == "-0") {
        result = "0";
    }
    return result;
}

double Rounded(double value, int decimals) {
    return std::strtod(Compact(value, decimals).c_str(), nullptr);
}

std::string Spaced(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        if (c == ' ' || c == '\t' || c == '\r') {
            c = '_';
        }
    }
    return result;
}

// A text field of the zone line: no separators in it, at most the width,
// "-" when empty (an empty field would read as two separators in a row).
std::string TextField(const std::string& text, int width) {
    const std::string field = FirstCharacters(Spaced(text), width);
    return field.empty() ? "-" : field;
}

std::string Feet(double feet) {
    return Compact(std::round(feet), 0);
}

std::string FixedFields(const ZoneFields& fields) {
    const std::string spaced = Spaced(fields.name);
    std::string name = TextField(spaced, ZoneNameLength - 1);
    if (name[0] == '#') {
        name[0] = '_';
    }
    const std::string rest = spaced.substr(FirstCharacters(spaced, ZoneNameLength - 1).size());
    const std::string third = FirstCharacters(rest, ZoneTextLength - 1);
    return name + " " + TextField(fields.word, ZoneText2Length - 1) + " " +
           TextField(third, ZoneTextLength - 1) + " " +
           TextField(rest.substr(third.size()), ZoneTextLength - 1) + " " + fields.letter + " " +
           Feet(fields.floorFeet) + " " + Feet(fields.ceilingFeet);
}

std::vector<GeoPoint> RoundedVertices(const std::vector<GeoPoint>& vertices, int decimals) {
    std::vector<GeoPoint> result;
    for (const GeoPoint& vertex : vertices) {
        result.push_back(
            GeoPoint{Rounded(vertex.latitude, decimals), Rounded(vertex.longitude, decimals)});
    }
    return result;
}

std::string LineOf(const std::string& fixed, const std::vector<GeoPoint>& vertices, int decimals) {
    std::string line = fixed;
    for (const GeoPoint& vertex : vertices) {
        line +=
            " " + Compact(vertex.latitude, decimals) + " " + Compact(vertex.longitude, decimals);
    }
    return line + "\n";
}

// The same ring, begun at its vertex nearest the flight.
std::vector<GeoPoint> StartedNearest(const std::vector<GeoPoint>& ring,
                                     const FlightDistance& distance) {
    if (!distance || ring.empty()) {
        return ring;
    }
    const std::size_t nearest = NearestVertex(ring, distance);
    std::vector<GeoPoint> started(ring.begin() + static_cast<std::ptrdiff_t>(nearest), ring.end());
    started.insert(started.end(), ring.begin(),
                   ring.begin() + static_cast<std::ptrdiff_t>(nearest));
    return started;
}

} // namespace

std::size_t NearestVertex(const std::vector<GeoPoint>& vertices, const FlightDistance& distance) {
    std::size_t nearest = 0;
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        const double metres = distance(vertices[k]);
        if (metres < least) {
            least = metres;
            nearest = k;
        }
    }
    return nearest;
}

char ZoneLetterOf(const std::string& classWord, const std::string& typeWord) {
    if (typeWord == "P" || typeWord == "PROHIBITED") {
        return 'P';
    }
    if (typeWord == "R" || typeWord == "RESTRICTED") {
        return 'R';
    }
    if (typeWord == "Q" || typeWord == "DANGER") {
        return 'N';
    }
    if (classWord.size() == 1 && ((classWord[0] >= 'A' && classWord[0] <= 'G') ||
                                  classWord[0] == 'P' || classWord[0] == 'R')) {
        return classWord[0];
    }
    if (classWord == "Q") {
        return 'N';
    }
    if (classWord == "CTR") {
        return 'D';
    }
    return '\0';
}

double RoundingMetres(const std::vector<GeoPoint>& vertices, int decimals) {
    double worst = 0.0;
    for (const GeoPoint& vertex : vertices) {
        const GeoPoint rounded{Rounded(vertex.latitude, decimals),
                               Rounded(vertex.longitude, decimals)};
        worst = std::max(worst, DistanceMetres(vertex, rounded));
    }
    return worst;
}

bool MakeZoneLine(const ZoneFields& fields, const std::vector<GeoPoint>& outline, ZoneLine* line,
                  std::string* why, const FlightDistance& distance) {
    if (outline.size() < 3) {
        *why = "fewer than three points";
        return false;
    }
    const std::string fixed = FixedFields(fields);
    const int most = std::min(MaxZoneVertices, static_cast<int>(outline.size()));
    // The fewest decimals that keep the outline around the true boundary
    // leave the most room for vertices.
    int laidFor = 0; // the outline around is laid again only for another k
    std::vector<GeoPoint> around;
    for (int decimals = 1; decimals <= 7; ++decimals) {
        for (int k = laidFor == 0 ? most : laidFor;; --k) {
            if (k != laidFor) {
                around = OutlineAround(outline, k);
                laidFor = k;
            }
            if (k == 3 || CharacterCount(LineOf(fixed, around, decimals)) <= ZoneLineLimit) {
                break;
            }
        }
        const std::string text = LineOf(fixed, around, decimals);
        if (CharacterCount(text) > ZoneLineLimit) {
            *why = "its fields leave no room for three vertices";
            return false;
        }
        // Rounding moves each vertex up to 50 m, whichever way: into the
        // zone too, so a count of decimals is taken only when the rounded
        // outline still covers the true boundary (within the cover's
        // tolerance). 7, a centimetre, the finest written, is taken as it is.
        if (decimals < 7 &&
            (RoundingMetres(around, decimals) > RoundingLimitMetres ||
             UncoveredMetres(outline, RoundedVertices(around, decimals)) > CoverToleranceMetres)) {
            continue;
        }
        // The order of the ring leaves the line's length as it is.
        around = StartedNearest(around, distance);
        line->text = LineOf(fixed, around, decimals);
        line->vertices = RoundedVertices(around, decimals);
        line->decimals = decimals;
        line->excessMetres = ExcessMetres(outline, line->vertices);
        return true;
    }
    *why = "its vertices cannot be written";
    return false;
}
