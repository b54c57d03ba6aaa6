#include "waypoint_import.h"

#include "navdb/waypoint_file.h"
#include "program_files.h"
#include "runway_match.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

struct Candidate {
    ImportedWaypoint* waypoint;
    double distanceMetres;
};

std::string Decimal(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The name as given, with separators and a leading comment mark made '_'.
std::string BaseName(const std::string& given) {
    std::string name = given;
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

// At most 19 characters and not yet taken: cut, then numbered, the base cut
// back so that base and number together stay within 19.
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

std::vector<ImportedWaypoint> CupWaypoints(const CupFile& cup, const RunwayTable* runways) {
    std::vector<ImportedWaypoint> offered;
    for (const CupWaypoint& point : cup.waypoints) {
        ImportedWaypoint waypoint{};
        waypoint.line = point.line;
        waypoint.given = point.code.empty() ? point.name : point.code;
        waypoint.kind = KindOfStyle(point.style);
        waypoint.position = point.position;
        if (waypoint.kind == 'A') {
            waypoint.elevationFeet = point.elevationFeet;
            const RunwayMatch match =
                runways != nullptr
                    ? MatchRunway(*runways, point.code, point.position, point.runwayDirection)
                    : RunwayMatch{RunwayMatchKind::None, nullptr};
            if (match.runway != nullptr) {
                waypoint.runwayFrom = RunwayEndsFrom::Surveyed;
                waypoint.runwayEnd[0] = match.runway->end[0];
                waypoint.runwayEnd[1] = match.runway->end[1];
            } else if (point.runwayDirection && point.runwayMetres && *point.runwayMetres > 0.0) {
                // The CUP position is taken as the runway's midpoint.
                waypoint.runwayFrom = RunwayEndsFrom::Laid;
                RunwayEnds(point.position, *point.runwayDirection, *point.runwayMetres,
                           waypoint.runwayEnd);
            }
        }
        offered.push_back(waypoint);
    }
    return offered;
}

std::vector<ImportedWaypoint> SelectWaypoints(std::vector<ImportedWaypoint> offered,
                                              const ImportOptions& options, ToolReport* report) {
    std::vector<GeoPoint> positions;
    for (const ImportedWaypoint& waypoint : offered) {
        positions.push_back(waypoint.position);
    }
    const GeoPoint centre = options.centre ? *options.centre : MiddleOf(positions);

    std::vector<Candidate> candidates;
    int outside = 0;
    for (ImportedWaypoint& waypoint : offered) {
        const double distance = DistanceMetres(centre, waypoint.position);
        if (options.radiusNm && distance > *options.radiusNm * MetresPerNauticalMile) {
            ++outside;
            continue;
        }
        candidates.push_back(Candidate{&waypoint, distance});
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
                          [](const Candidate& c) { return c.waypoint->kind == 'A'; });

    std::vector<ImportedWaypoint> result;
    std::set<std::string> taken;
    std::vector<std::pair<int, std::string>> renamed; // by line
    int runwaysBeyond = 0;
    for (const Candidate& candidate : candidates) {
        ImportedWaypoint waypoint = *candidate.waypoint;
        const std::string where = (waypoint.file.empty() ? "" : waypoint.file + " ") + "line " +
                                  std::to_string(waypoint.line) + ": ";
        waypoint.name = UniqueName(BaseName(waypoint.given), &taken);
        if (waypoint.name != waypoint.given) {
            renamed.emplace_back(waypoint.line,
                                 where + "\"" + waypoint.given + "\" named " + waypoint.name);
        }
        if (waypoint.kind == 'A') {
            if (!waypoint.elevationFeet) {
                report->changes.push_back(where + waypoint.name +
                                          ": no elevation in the file, written as 0 ft");
            }
            const bool runwayGiven = waypoint.runwayFrom != RunwayEndsFrom::None;
            waypoint.hasRunway = runwayGiven && static_cast<int>(result.size()) < MaxRunways;
            if (runwayGiven && !waypoint.hasRunway) {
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
        line += " " + Decimal(std::round(waypoint.elevationFeet.value_or(0.0)), 0);
        if (waypoint.hasRunway) {
            for (const GeoPoint& end : waypoint.runwayEnd) {
                line += " " + Decimal(end.latitude, 5) + " " + Decimal(end.longitude, 5);
            }
        }
    }
    return line + "\n";
}

void WriteWaypoints(const std::vector<ImportedWaypoint>& offered, const ImportOptions& options,
                    const std::string& readSummary, ToolReport* report) {
    const std::vector<ImportedWaypoint> waypoints = SelectWaypoints(offered, options, report);
    std::string contents = "# Waypoints imported by tarnwheel-data from " + options.input +
                           "\n# NAME LATITUDE LONGITUDE KIND [ELEVATION " +
                           "[END1-LAT END1-LON END2-LAT END2-LON]]\n";
    int airfields = 0;
    int counted[3] = {0, 0, 0}; // by RunwayEndsFrom of what was written
    for (const ImportedWaypoint& waypoint : waypoints) {
        contents += WaypointLine(waypoint);
        if (waypoint.kind == 'A') {
            ++airfields;
            ++counted[static_cast<int>(waypoint.hasRunway ? waypoint.runwayFrom
                                                          : RunwayEndsFrom::None)];
        }
    }
    const std::string path = JoinPath(options.directory, "waypoints.txt");
    std::string kept;
    if (!ReplaceDataFile(path, contents, &kept, &report->error)) {
        report->ok = false;
        return;
    }
    if (!kept.empty()) {
        report->changes.push_back("the previous waypoints are kept in " + kept);
    }
    // Read back as the program will.
    ResetWaypointTable();
    const bool loaded = LoadWaypoints();
    bool same = loaded && WaypointTable.count == static_cast<int>(waypoints.size());
    for (int i = 0; same && i < WaypointTable.count; ++i) {
        same = Utf8Of(WaypointTable.name[i]) == waypoints[static_cast<std::size_t>(i)].name;
    }
    if (!same) {
        report->ok = false;
        report->error = path + " does not load back as written";
    }
    report->summaries.push_back(
        readSummary + "; " + path + ": " + std::to_string(waypoints.size()) + " written (" +
        std::to_string(airfields) +
        " airfields: " + std::to_string(counted[static_cast<int>(RunwayEndsFrom::Surveyed)]) +
        " with surveyed runway ends, " +
        std::to_string(counted[static_cast<int>(RunwayEndsFrom::Laid)]) + " with laid ends, " +
        std::to_string(counted[static_cast<int>(RunwayEndsFrom::None)]) + " without runway)");
}

bool ReadSourceText(const std::string& path, std::string* text, ToolReport* report) {
    std::string raw;
    if (!ReadWholeFile(path, &raw)) {
        report->ok = false;
        report->error = "cannot read " + path;
        return false;
    }
    *text = AsUtf8(raw);
    return true;
}

bool ReadRunwaysOption(const ImportOptions& options, RunwayTable* table, ToolReport* report) {
    if (options.runways.empty()) {
        return true;
    }
    std::string text;
    if (!ReadSourceText(options.runways, &text, report)) {
        return false;
    }
    std::string why;
    if (!ReadRunwayTable(text, table, &why)) {
        report->ok = false;
        report->error = options.runways + ": " + why;
        return false;
    }
    report->summaries.push_back(options.runways + ": " + std::to_string(table->read) +
                                " runways read, " + std::to_string(table->runways.size()) +
                                " open with both thresholds surveyed");
    return true;
}

ToolReport ImportCup(const ImportOptions& options) {
    ToolReport report;
    std::string text;
    if (!ReadImportInput(options.input, options.directory, &text, &report.error)) {
        report.ok = false;
        return report;
    }
    RunwayTable runways;
    if (!ReadRunwaysOption(options, &runways, &report)) {
        return report;
    }
    const CupFile cup = ReadCup(text);
    report.changes = cup.refused;
    WriteWaypoints(CupWaypoints(cup, options.runways.empty() ? nullptr : &runways), options,
                   options.input + ": " + std::to_string(cup.waypoints.size()) + " waypoints read",
                   &report);
    return report;
}
