#include "zone_line.h"

#include "navdb/zone_file.h"
#include "outline_simplify.h"
#include "program_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

} // namespace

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
                  std::string* why) {
    if (outline.size() < 3) {
        *why = "fewer than three points";
        return false;
    }
    const std::string fixed = FixedFields(fields);
    const std::vector<int> order = EliminationOrder(outline);
    const int most = std::min(MaxZoneVertices, static_cast<int>(outline.size()));
    // The fewest decimals that round every vertex within the limit leave the
    // most room for vertices. The kept true vertices tell how many fit; the
    // outline laid around them has about the same digits.
    for (int decimals = 1; decimals <= 7; ++decimals) {
        int k = most;
        while (k > 3 && CharacterCount(LineOf(fixed, KeepVertices(outline, order, k), decimals)) >
                            ZoneLineLimit) {
            --k;
        }
        std::vector<GeoPoint> around = OutlineAround(outline, order, k);
        std::string text = LineOf(fixed, around, decimals);
        while (k > 3 && CharacterCount(text) > ZoneLineLimit) {
            --k;
            around = OutlineAround(outline, order, k);
            text = LineOf(fixed, around, decimals);
        }
        if (CharacterCount(text) > ZoneLineLimit) {
            *why = "its fields leave no room for three vertices";
            return false;
        }
        if (RoundingMetres(around, decimals) > RoundingLimitMetres && decimals < 7) {
            continue;
        }
        line->text = text;
        line->vertices = RoundedVertices(around, decimals);
        line->decimals = decimals;
        line->excessMetres = ExcessMetres(outline, line->vertices);
        line->uncoveredMetres = UncoveredMetres(outline, line->vertices);
        return true;
    }
    *why = "its vertices cannot be written";
    return false;
}
