#include "zone_import.h"

#include "navdb/zone_file.h"
#include "outline_simplify.h"
#include "program_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

// A text field of the zone line: no separators in it, at most the width,
// "-" when empty (an empty field would read as two separators in a row).
std::string TextField(const std::string& text, int width) {
    std::string field = FirstCharacters(text, width);
    for (char& c : field) {
        if (c == ' ' || c == '\t') {
            c = '_';
        }
    }
    return field.empty() ? "-" : field;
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

std::string ZoneLine(const std::string& fixed, const std::vector<GeoPoint>& vertices,
                     int decimals) {
    std::string line = fixed;
    for (const GeoPoint& vertex : vertices) {
        line +=
            " " + Compact(vertex.latitude, decimals) + " " + Compact(vertex.longitude, decimals);
    }
    return line + "\n";
}

std::vector<GeoPoint> RoundedVertices(const std::vector<GeoPoint>& vertices, int decimals) {
    std::vector<GeoPoint> result;
    for (const GeoPoint& vertex : vertices) {
        result.push_back(
            GeoPoint{Rounded(vertex.latitude, decimals), Rounded(vertex.longitude, decimals)});
    }
    return result;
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

std::string Feet(double feet) {
    return Compact(std::round(feet), 0);
}

std::string Nm(double metres) {
    return Compact(metres / MetresPerNauticalMile, 2) + " NM";
}

} // namespace

char ZoneLetterOf(const std::string& classWord) {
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

bool MakeZone(const Airspace& airspace, const std::string& name, char letter, double floorFeet,
              double ceilingFeet, ImportedZone* zone, std::string* why) {
    if (airspace.outline.size() < 3) {
        *why = "fewer than three points";
        return false;
    }
    // Name, class word, the rest of a long name, class letter, limits.
    const std::string spacedName = Spaced(airspace.name);
    const std::string fixed =
        name + " " + TextField(airspace.classWord, ZoneText2Length - 1) + " " +
        TextField(FirstCharacters(spacedName.substr(FirstCharacters(spacedName, 19).size()), 19),
                  ZoneTextLength - 1) +
        " " +
        TextField(spacedName.substr(FirstCharacters(spacedName, 38).size()), ZoneTextLength - 1) +
        " " + letter + " " + Feet(floorFeet) + " " + Feet(ceilingFeet);
    const std::vector<int> order = EliminationOrder(airspace.outline);
    const int most = std::min(MaxZoneVertices, static_cast<int>(airspace.outline.size()));
    // The fewest decimals that round every vertex within the limit leave the
    // most room for vertices.
    for (int decimals = 1; decimals <= 7; ++decimals) {
        int k = most;
        std::vector<GeoPoint> kept = KeepVertices(airspace.outline, order, k);
        std::string text = ZoneLine(fixed, kept, decimals);
        while (k > 3 && CharacterCount(text) > ZoneLineLimit) {
            --k;
            kept = KeepVertices(airspace.outline, order, k);
            text = ZoneLine(fixed, kept, decimals);
        }
        if (CharacterCount(text) > ZoneLineLimit) {
            *why = "its fields leave no room for three vertices";
            return false;
        }
        if (RoundingMetres(kept, decimals) > RoundingLimitMetres && decimals < 7) {
            continue;
        }
        zone->line = airspace.line;
        zone->text = text;
        zone->vertices = k;
        zone->decimals = decimals;
        zone->departureMetres = DepartureMetres(airspace.outline, RoundedVertices(kept, decimals));
        zone->middle = MiddleOf(airspace.outline);
        return true;
    }
    return false;
}

ToolReport ImportOpenAir(const ImportOptions& options) {
    ToolReport report;
    InputLines lines;
    if (!OpenImportInput(options.input, "an OpenAir file", options.directory, &lines, &report)) {
        return report;
    }
    const std::vector<Airspace> airspaces = ReadOpenAir(lines);
    if (!FinishImportInput(lines, &report)) {
        return report;
    }

    std::vector<GeoPoint> all;
    for (const Airspace& airspace : airspaces) {
        all.insert(all.end(), airspace.outline.begin(), airspace.outline.end());
    }
    const GeoPoint centre = options.centre ? *options.centre : MiddleOf(all);

    struct Made {
        ImportedZone zone;
        double distance;
    };
    std::vector<Made> made;
    std::vector<std::string> departures;
    int outside = 0;
    for (std::size_t index = 0; index < airspaces.size(); ++index) {
        const Airspace& airspace = airspaces[index];
        const std::string where = "line " + std::to_string(airspace.line) + ": ";
        const std::string label =
            "\"" + (airspace.name.empty() ? std::string("(no name)") : airspace.name) + "\"";
        for (const std::string& problem : airspace.problems) {
            report.changes.push_back(problem + " (in " + label + ")");
        }
        std::string name = TextField(Spaced(airspace.name), ZoneNameLength - 1);
        if (name == "-") {
            name = "ZONE" + std::to_string(index + 1);
        }
        if (name[0] == '#') {
            name[0] = '_';
        }
        char letter = ZoneLetterOf(airspace.classWord);
        if (letter == '\0') {
            letter = 'M';
            report.changes.push_back(where + label + ": class \"" + airspace.classWord +
                                     "\" written as M");
        }
        double limits[2] = {airspace.floor.feet, airspace.ceiling.feet};
        const AirspaceLimit* given[2] = {&airspace.floor, &airspace.ceiling};
        bool readable = true;
        for (int i = 0; i < 2; ++i) {
            if (!given[i]->readable) {
                readable = false;
            } else if (given[i]->aboveGround) {
                limits[i] += options.groundFeet;
                report.changes.push_back(where + label + ": " + (i == 0 ? "floor" : "ceiling") +
                                         " " + given[i]->text + " taken as " + Feet(limits[i]) +
                                         " ft above sea level (ground " + Feet(options.groundFeet) +
                                         " ft)");
            }
        }
        if (!readable) {
            report.changes.push_back(where + label + " dropped: a limit is missing or unreadable");
            continue;
        }
        Made entry{};
        std::string why;
        if (!MakeZone(airspace, name, letter, limits[0], limits[1], &entry.zone, &why)) {
            report.changes.push_back(where + label + " dropped: " + why);
            continue;
        }
        entry.distance = DistanceMetres(centre, entry.zone.middle);
        if (options.radiusNm && entry.distance > *options.radiusNm * MetresPerNauticalMile) {
            ++outside;
            continue;
        }
        if (entry.zone.departureMetres > DepartureLimitMetres) {
            departures.push_back(where + label + ": its " + std::to_string(entry.zone.vertices) +
                                 " vertices depart up to " + Nm(entry.zone.departureMetres) +
                                 " from the true boundary");
        }
        made.push_back(entry);
    }
    if (outside > 0) {
        report.changes.push_back("dropped " + std::to_string(outside) + " zones beyond " +
                                 Compact(*options.radiusNm, 1) + " NM of the centre");
    }
    if (static_cast<int>(made.size()) > MaxZones) {
        std::stable_sort(made.begin(), made.end(),
                         [](const Made& a, const Made& b) { return a.distance < b.distance; });
        report.changes.push_back("dropped " + std::to_string(made.size() - MaxZones) +
                                 " zones farthest from the centre (the program holds " +
                                 std::to_string(MaxZones) + ")");
        made.resize(MaxZones);
        std::stable_sort(made.begin(), made.end(),
                         [](const Made& a, const Made& b) { return a.zone.line < b.zone.line; });
    }
    report.changes.insert(report.changes.end(), departures.begin(), departures.end());

    std::string contents = "# Zones imported by tarnwheel-data import-openair from " +
                           options.input +
                           "\n# NAME CLASS-WORD NAME-CONTINUED NAME-CONTINUED LETTER FLOOR "
                           "CEILING LAT LON ...\n";
    for (const Made& entry : made) {
        contents += entry.zone.text;
    }
    const std::string path = JoinPath(options.directory, "zones.txt");
    std::string kept;
    if (!ReplaceDataFile(path, contents, &kept, &report.error)) {
        report.ok = false;
        return report;
    }
    if (!kept.empty()) {
        report.changes.push_back("the previous zones are kept in " + kept);
    }
    ResetZoneTable();
    LoadZones();
    bool same = ZoneTable.count == static_cast<int>(made.size());
    for (int i = 0; same && i < ZoneTable.count; ++i) {
        same = ZoneTable.zone[i].vertexCount == made[static_cast<std::size_t>(i)].zone.vertices;
    }
    if (!same) {
        report.ok = false;
        report.error = path + " does not load back as written";
    }
    report.summaries.push_back(options.input + ": " + std::to_string(airspaces.size()) +
                               " airspaces read; " + path + ": " + std::to_string(made.size()) +
                               " zones written, " + std::to_string(departures.size()) +
                               " departing more than 0.25 NM from the true boundary");
    return report;
}
