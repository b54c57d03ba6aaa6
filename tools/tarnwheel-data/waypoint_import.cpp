#include "waypoint_import.h"

#include "navdb/waypoint_file.h"
#include "program_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

struct Candidate {
    const CupWaypoint* source;
    double distanceMetres;
};

std::string Decimal(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The CUP code when it has one, else the name; separators and a leading
// comment mark made '_'.
std::string BaseName(const CupWaypoint& point) {
    std::string name = point.code.empty() ? point.name : point.code;
    for (char& c : name) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            c = '_';
        }
    }
    if (!name.empty() && name[0] == '#') {
        name[0] = '_';
    }
    return name;
}

// At most 19 characters and not yet taken: cut, then numbered.
std::string UniqueName(const std::string& base, std::set<std::string>* taken) {
    const int limit = NameLength - 1;
    std::string name = FirstCharacters(base, limit);
    for (int number = 2; taken->count(name) != 0; ++number) {
        const std::string suffix = "_" + std::to_string(number);
        name = FirstCharacters(base, limit - static_cast<int>(suffix.size())) + suffix;
    }
    taken->insert(name);
    return name;
}

std::string Nm(double metres) {
    return Decimal(metres / MetresPerNauticalMile, 1) + " NM";
}

} // namespace

char KindOfStyle(int style) {
    switch (style) {
    case 2:
    case 4:
    case 5:
        return 'A';
    case 9:
    case 10:
        return 'V';
    default:
        return 'R';
    }
}

void RunwayEnds(GeoPoint midpoint, double directionDegrees, double metres, GeoPoint ends[2]) {
    ends[0] = Destination(midpoint, directionDegrees + 180.0, metres / 2.0);
    ends[1] = Destination(midpoint, directionDegrees, metres / 2.0);
}

std::vector<ImportedWaypoint> SelectWaypoints(const CupFile& cup, const ImportOptions& options,
                                              ToolReport* report) {
    std::vector<GeoPoint> positions;
    for (const CupWaypoint& point : cup.waypoints) {
        positions.push_back(point.position);
    }
    const GeoPoint centre = options.centre ? *options.centre : MiddleOf(positions);

    std::vector<Candidate> candidates;
    int outside = 0;
    for (const CupWaypoint& point : cup.waypoints) {
        const double distance = DistanceMetres(centre, point.position);
        if (options.radiusNm && distance > *options.radiusNm * MetresPerNauticalMile) {
            ++outside;
            continue;
        }
        candidates.push_back(Candidate{&point, distance});
    }
    if (outside > 0) {
        report->changes.push_back("dropped " + std::to_string(outside) + " waypoints beyond " +
                                  Decimal(*options.radiusNm, 1) + " NM of the centre");
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.distanceMetres < b.distanceMetres; });
    if (static_cast<int>(candidates.size()) > MaxWaypoints) {
        const std::size_t dropped = candidates.size() - MaxWaypoints;
        report->changes.push_back("dropped " + std::to_string(dropped) +
                                  " waypoints farthest from the centre (the program holds " +
                                  std::to_string(MaxWaypoints) + "); the farthest kept lies " +
                                  Nm(candidates[MaxWaypoints - 1].distanceMetres) + " away");
        candidates.resize(MaxWaypoints);
    }
    // Runways are kept for the first entries only: airfields first, the
    // nearest of them first.
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const Candidate& c) { return KindOfStyle(c.source->style) == 'A'; });

    std::vector<ImportedWaypoint> result;
    std::set<std::string> taken;
    std::vector<std::pair<int, std::string>> renamed; // by line
    int runwaysBeyond = 0;
    for (const Candidate& candidate : candidates) {
        const CupWaypoint& point = *candidate.source;
        const std::string where = "line " + std::to_string(point.line) + ": ";
        ImportedWaypoint waypoint{};
        const std::string base = BaseName(point);
        waypoint.name = UniqueName(base, &taken);
        const std::string given = point.code.empty() ? point.name : point.code;
        if (waypoint.name != given) {
            renamed.emplace_back(point.line, where + "\"" + given + "\" named " + waypoint.name);
        }
        waypoint.kind = KindOfStyle(point.style);
        waypoint.position = point.position;
        if (waypoint.kind == 'A') {
            if (point.elevationFeet) {
                waypoint.elevationFeet = *point.elevationFeet;
            } else {
                report->changes.push_back(where + waypoint.name +
                                          ": no elevation in the file, written as 0 ft");
            }
            const bool runwayGiven =
                point.runwayDirection && point.runwayMetres && *point.runwayMetres > 0.0;
            if (runwayGiven && static_cast<int>(result.size()) < MaxRunways) {
                waypoint.hasRunway = true;
                RunwayEnds(point.position, *point.runwayDirection, *point.runwayMetres,
                           waypoint.runwayEnd);
            } else if (runwayGiven) {
                ++runwaysBeyond;
            }
        }
        result.push_back(waypoint);
    }
    std::sort(renamed.begin(), renamed.end());
    for (const auto& entry : renamed) {
        report->changes.push_back(entry.second);
    }
    if (runwaysBeyond > 0) {
        report->changes.push_back("no runway for " + std::to_string(runwaysBeyond) +
                                  " airfields beyond the first " + std::to_string(MaxRunways) +
                                  " entries (the program keeps runways for those only)");
    }
    return result;
}

std::string WaypointLine(const ImportedWaypoint& waypoint) {
    std::string line = waypoint.name + " " + Decimal(waypoint.position.latitude, 5) + " " +
                       Decimal(waypoint.position.longitude, 5) + " " + waypoint.kind;
    if (waypoint.kind == 'A') {
        line += " " + Decimal(std::round(waypoint.elevationFeet), 0);
        if (waypoint.hasRunway) {
            for (const GeoPoint& end : waypoint.runwayEnd) {
                line += " " + Decimal(end.latitude, 5) + " " + Decimal(end.longitude, 5);
            }
        }
    }
    return line + "\n";
}

ToolReport ImportCup(const ImportOptions& options) {
    ToolReport report;
    InputLines lines;
    if (!OpenImportInput(options.input, "a CUP file", options.directory, &lines, &report)) {
        return report;
    }
    const CupFile cup = ReadCup(lines);
    report.changes = cup.refused;
    if (!FinishImportInput(lines, &report)) {
        return report;
    }
    const std::vector<ImportedWaypoint> waypoints = SelectWaypoints(cup, options, &report);

    std::string contents = "# Waypoints imported by tarnwheel-data import-cup from " +
                           options.input + "\n# NAME LATITUDE LONGITUDE KIND [ELEVATION " +
                           "[END1-LAT END1-LON END2-LAT END2-LON]]\n";
    int airfields = 0;
    int runways = 0;
    for (const ImportedWaypoint& waypoint : waypoints) {
        contents += WaypointLine(waypoint);
        airfields += waypoint.kind == 'A' ? 1 : 0;
        runways += waypoint.hasRunway ? 1 : 0;
    }
    const std::string path = JoinPath(options.directory, "waypoints.txt");
    std::string kept;
    if (!ReplaceDataFile(path, contents, &kept, &report.error)) {
        report.ok = false;
        return report;
    }
    if (!kept.empty()) {
        report.changes.push_back("the previous waypoints are kept in " + kept);
    }
    // Read back as the program will.
    ResetWaypointTable();
    const bool loaded = LoadWaypoints();
    bool same = loaded && WaypointTable.count == static_cast<int>(waypoints.size());
    for (int i = 0; same && i < WaypointTable.count; ++i) {
        same = Utf8Of(WaypointTable.name[i]) == waypoints[static_cast<std::size_t>(i)].name;
    }
    if (!same) {
        report.ok = false;
        report.error = path + " does not load back as written";
    }
    report.summaries.push_back(
        options.input + ": " + std::to_string(cup.waypoints.size()) + " waypoints read; " + path +
        ": " + std::to_string(waypoints.size()) + " written (" + std::to_string(airfields) +
        " airfields, " + std::to_string(runways) + " with runways)");
    return report;
}
