#include "zone_import.h"

#include "flight_choice.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "openair_reader.h"
#include "program_files.h"
#include "zone_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

// One airspace of one file, with what the import makes of it.
struct Candidate {
    int order; // of the zones of all files as read
    const Airspace* airspace;
    std::string label; // FILE line N "NAME": how every message names it
    ZoneFields fields;
    std::vector<std::string> notes; // named only when the zone is written
    double distanceMetres;
    ZoneLine line;
};

std::string FeetText(double feet) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f ft", std::round(feet));
    return text;
}

// A limit in feet above sea level, on the safe side: above ground over the
// ground that shows the zone most (LOW under a floor, HIGH under a
// ceiling); one that cannot be read the ground or unlimited.
double PlacedLimit(const AirspaceLimit& limit, bool floor, const GroundRange& ground,
                   std::vector<std::string>* notes) {
    const std::string which = floor ? "floor" : "ceiling";
    if (!limit.readable) {
        const std::string given =
            limit.text.empty() ? "missing" : "\"" + limit.text + "\" not understood";
        notes->push_back(
            which + " " + given + ": taken as " +
            (floor ? "the ground (" + FeetText(ground.lowFeet) + ")" : std::string("unlimited")));
        return floor ? ground.lowFeet : UnlimitedFeet;
    }
    if (!limit.aboveGround) {
        return limit.feet;
    }
    const double under = floor ? ground.lowFeet : ground.highFeet;
    notes->push_back(which + " " + limit.text + " placed at " + FeetText(limit.feet + under) +
                     " (ground " + FeetText(under) + ")");
    return limit.feet + under;
}

// What makes two zones the same: name, class, limits and outline.
std::string IdentityOf(const Candidate& candidate) {
    char number[64];
    std::string key =
        candidate.fields.name + '\n' + candidate.fields.word + '\n' + candidate.fields.letter;
    std::snprintf(number, sizeof number, "\n%.0f %.0f", candidate.fields.floorFeet,
                  candidate.fields.ceilingFeet);
    key += number;
    for (const GeoPoint& point : candidate.airspace->outline) {
        key.append(reinterpret_cast<const char*>(&point), sizeof point);
    }
    return key;
}

std::string Joined(const std::vector<std::string>& texts, const std::string& between) {
    std::string all;
    for (const std::string& text : texts) {
        all += (all.empty() ? "" : between) + text;
    }
    return all;
}

} // namespace

GroundRange GroundOf(const ImportOptions& options) {
    if (options.groundLowFeet) {
        const double high =
            options.groundHighFeet ? *options.groundHighFeet : *options.groundLowFeet;
        return GroundRange{*options.groundLowFeet, high, "--ground"};
    }
    double highest = 0.0;
    bool any = false;
    for (int i = 0; i < WaypointTable.count; ++i) {
        const std::int32_t kind = WaypointTable.kind[i];
        if (kind == WaypointKindAirfield || kind == WaypointKindObstacle) {
            highest = std::max(highest, static_cast<double>(WaypointTable.elevation[i]));
            any = true;
        }
    }
    return GroundRange{0.0, highest,
                       any ? "the highest airfield or obstacle of waypoints.txt"
                           : "no airfield or obstacle in waypoints.txt"};
}

ToolReport ImportOpenAir(const ImportOptions& options) {
    ToolReport report;
    const std::vector<std::string> inputs =
        options.inputs.empty() ? std::vector<std::string>{options.input} : options.inputs;
    std::vector<std::vector<Airspace>> files;
    std::vector<GeoPoint> allPoints;
    for (const std::string& input : inputs) {
        std::string text;
        if (!ReadImportInput(input, options.directory, &text, &report.error)) {
            report.ok = false;
            return report;
        }
        files.push_back(ReadOpenAir(text));
        for (const Airspace& airspace : files.back()) {
            allPoints.insert(allPoints.end(), airspace.outline.begin(), airspace.outline.end());
        }
        report.summaries.push_back(input + ": " + std::to_string(files.back().size()) +
                                   " airspaces read");
    }

    FlightRequest request{options.directory, options.routes, options.centre, options.radiusNm,
                          options.corridorNm};
    FlightChoice flight;
    if (!ChooseFlight(request, allPoints, &flight, &report.error)) {
        report.ok = false;
        return report;
    }
    const std::vector<std::string> flightLines = FlightSummaryLines(flight);
    report.summaries.insert(report.summaries.end(), flightLines.begin(), flightLines.end());
    const GroundRange ground = GroundOf(options);
    report.summaries.push_back("ground under AGL limits: floors " + FeetText(ground.lowFeet) +
                               ", ceilings " + FeetText(ground.highFeet) + " (" + ground.origin +
                               ")");

    std::vector<Candidate> candidates;
    int duplicates = 0;
    int above = 0;
    int beyondRadius = 0;
    std::set<std::string> seen;
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (const Airspace& airspace : files[f]) {
            Candidate candidate{};
            candidate.order = static_cast<int>(seen.size());
            candidate.airspace = &airspace;
            const std::string name =
                airspace.name.empty() ? "ZONE" + std::to_string(airspace.line) : airspace.name;
            candidate.label =
                inputs[f] + " line " + std::to_string(airspace.line) + " \"" + name + "\"";
            candidate.notes = airspace.problems;
            char letter = ZoneLetterOf(airspace.classWord, airspace.typeWord);
            if (letter == '\0') {
                letter = 'M';
                candidate.notes.push_back("class \"" + airspace.classWord + "\" written as M");
            }
            candidate.fields.name = name;
            candidate.fields.word =
                airspace.typeWord.empty() ? airspace.classWord : airspace.typeWord;
            candidate.fields.letter = letter;
            candidate.fields.floorFeet =
                PlacedLimit(airspace.floor, true, ground, &candidate.notes);
            candidate.fields.ceilingFeet =
                PlacedLimit(airspace.ceiling, false, ground, &candidate.notes);
            if (!seen.insert(IdentityOf(candidate)).second) {
                ++duplicates;
                continue;
            }
            if (options.belowFeet && candidate.fields.floorFeet >= *options.belowFeet) {
                ++above;
                continue;
            }
            candidate.distanceMetres = OutlineDistanceMetres(flight, airspace.outline);
            if (BeyondRadius(flight, candidate.distanceMetres)) {
                ++beyondRadius;
                continue;
            }
            candidates.push_back(candidate);
        }
    }

    // The nearest first, as many as the table holds.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.distanceMetres < b.distanceMetres; });
    std::vector<Candidate> written;
    std::vector<std::string> undrawable;
    std::vector<std::string> corridorLeftOut;
    int overBudget = 0;
    for (Candidate& candidate : candidates) {
        if (static_cast<int>(written.size()) >= MaxZones) {
            ++overBudget;
            if (InCorridor(flight, candidate.distanceMetres)) {
                corridorLeftOut.push_back(candidate.label + ", " +
                                          NmText(candidate.distanceMetres / MetresPerNauticalMile) +
                                          " from the route: left out, the program holds " +
                                          std::to_string(MaxZones));
            }
            continue;
        }
        std::string why;
        if (!MakeZoneLine(
                candidate.fields, candidate.airspace->outline, &candidate.line, &why,
                [&flight](GeoPoint point) { return PointDistanceMetres(flight, point); })) {
            undrawable.push_back(candidate.label + " left out: " + why);
            continue;
        }
        written.push_back(candidate);
    }
    // Written in the order of the files.
    std::stable_sort(written.begin(), written.end(),
                     [&](const Candidate& a, const Candidate& b) { return a.order < b.order; });

    std::string contents = "# Zones imported by tarnwheel-data import-openair from " +
                           Joined(inputs, ", ") +
                           "\n# NAME TYPE NAME-CONTINUED NAME-CONTINUED LETTER FLOOR "
                           "CEILING LAT LON ...\n";
    double mostExcess = 0.0;
    std::vector<std::string> excessive;
    for (const Candidate& candidate : written) {
        for (const std::string& note : candidate.notes) {
            report.changes.push_back(candidate.label + ": " + note);
        }
        const double excess = candidate.line.excessMetres;
        const std::string excessText =
            NmText(excess / MetresPerNauticalMile) + " outside the true boundary at most";
        contents += "# " + candidate.label + ": " + excessText + "\n" + candidate.line.text;
        mostExcess = std::max(mostExcess, excess);
        if (excess > ExcessListedMetres) {
            excessive.push_back(candidate.label + ": its outline lies up to " + excessText);
        }
    }
    report.changes.insert(report.changes.end(), excessive.begin(), excessive.end());
    report.changes.insert(report.changes.end(), undrawable.begin(), undrawable.end());
    report.changes.insert(report.changes.end(), corridorLeftOut.begin(), corridorLeftOut.end());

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
    bool same = ZoneTable.count == static_cast<int>(written.size());
    for (int i = 0; same && i < ZoneTable.count; ++i) {
        same = ZoneTable.zone[i].vertexCount ==
               static_cast<int>(written[static_cast<std::size_t>(i)].line.vertices.size());
    }
    if (!same) {
        report.ok = false;
        report.error = path + " does not load back as written";
        return report;
    }

    int read = 0;
    for (const std::vector<Airspace>& file : files) {
        read += static_cast<int>(file.size());
    }
    report.summaries.push_back(path + ": " + std::to_string(written.size()) + " of " +
                               std::to_string(read) + " zones read written");
    const struct {
        int count;
        std::string why;
    } leftOut[] = {
        {duplicates, "as duplicates of a zone read before"},
        {above, options.belowFeet
                    ? "with their floor at or above --below " + FeetText(*options.belowFeet)
                    : ""},
        {beyondRadius, flight.radiusNm ? "beyond --radius " + NmText(*flight.radiusNm) : ""},
        {overBudget, "beyond the " + std::to_string(MaxZones) + " nearest (the program holds " +
                         std::to_string(MaxZones) + ")"},
        {static_cast<int>(undrawable.size()), "that cannot be drawn (listed)"},
    };
    for (const auto& entry : leftOut) {
        if (entry.count > 0) {
            report.summaries.push_back(LeftOutLine(entry.count, "zones", entry.why));
        }
    }
    report.summaries.push_back("outlines laid around the true boundaries, at most " +
                               NmText(mostExcess / MetresPerNauticalMile) + " outside; " +
                               std::to_string(excessive.size()) + " more than " +
                               NmText(ExcessListedMetres / MetresPerNauticalMile) + " (listed)");
    if (!corridorLeftOut.empty()) {
        report.ok = false;
        report.error = "written, but " + std::to_string(corridorLeftOut.size()) + " zones within " +
                       NmText(flight.corridorNm) + " of the route left out";
    }
    return report;
}
