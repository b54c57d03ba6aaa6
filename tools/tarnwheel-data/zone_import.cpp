#include "zone_import.h"

#include "flight_choice.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "openair_reader.h"
#include "platform/directory_layout.h"
#include "program_files.h"
#include "source_state.h"
#include "zone_line.h"
#include "zone_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

// One airspace of one file, with what the import makes of it.
struct Candidate {
    int order;                // of the zones of all files as read; of zones.txt for a standing line
    const Airspace* airspace; // null for a line another source wrote, standing
    int record;               // of the source in the import state
    std::string id;           // as the source knows it
    const StandingLine* standing;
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

    // What other imports and the pilot wrote into zones.txt stays.
    SourceState state;
    if (!ReadSourceState(options.directory, &state, &report.error)) {
        report.ok = false;
        return report;
    }
    std::vector<std::string> sources;
    std::vector<int> records;
    for (const std::string& input : inputs) {
        sources.push_back(SourceNameOf(input));
    }
    const std::string path = JoinPath(options.directory, "zones.txt");
    std::string old;
    ReadWholeFile(path, &old);
    if (old == NewZonesFileText) {
        old.clear(); // the comments of a new directory give way to the import's
    }
    const DataFileParts parts = SplitDataFile(AsUtf8(old), state, "zones.txt", sources);
    for (const std::string& source : sources) {
        records.push_back(
            static_cast<int>(RecordOf(&state, "zones.txt", source) - state.records.data()));
    }
    report.changes.insert(report.changes.end(), parts.notes.begin(), parts.notes.end());
    int pilotEntries = 0;
    for (const std::string& line : parts.pilotLines) {
        pilotEntries += IsEntryLine(line, false) ? 1 : 0;
    }
    const FlightDistance toFlight = [&flight](GeoPoint point) {
        return PointDistanceMetres(flight, point);
    };

    std::vector<Candidate> candidates;
    int duplicates = 0;
    int above = 0;
    int beyondRadius = 0;
    int heldBack = 0;
    std::set<std::string> seen;
    for (std::size_t f = 0; f < files.size(); ++f) {
        std::set<std::string> held;
        for (const SourceEntry& entry : HeldOf(parts, sources[f])) {
            held.insert(entry.id);
        }
        const std::vector<std::string> ids = AirspaceIds(files[f]);
        for (std::size_t a = 0; a < files[f].size(); ++a) {
            const Airspace& airspace = files[f][a];
            Candidate candidate{};
            candidate.order = static_cast<int>(seen.size());
            candidate.airspace = &airspace;
            candidate.record = records[f];
            candidate.id = ids[a];
            const std::string name =
                airspace.name.empty() ? "ZONE" + std::to_string(airspace.line) : airspace.name;
            candidate.label =
                inputs[f] + " line " + std::to_string(airspace.line) + " \"" + name + "\"";
            if (held.count(ids[a]) != 0) {
                ++heldBack;
                continue;
            }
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
    // Other sources' zones, turned to start nearest this flight, compete
    // for the room by their distance too.
    std::set<std::string> standingTexts;
    for (std::size_t k = 0; k < parts.imported.size(); ++k) {
        const StandingLine& standing = parts.imported[k];
        Candidate candidate{};
        std::vector<GeoPoint> outline;
        if (!ZoneLineOutline(standing.text, &outline)) {
            continue;
        }
        candidate.order = static_cast<int>(k);
        candidate.record = standing.record;
        candidate.id = standing.id;
        candidate.standing = &standing;
        candidate.label = "zones.txt \"" + LineName(standing.text) + "\" (from " +
                          state.records[static_cast<std::size_t>(standing.record)].source + ")";
        candidate.distanceMetres = OutlineDistanceMetres(flight, outline);
        candidate.line.text = ZoneLineFromNearest(standing.text, toFlight) + "\n";
        candidate.line.vertices = outline;
        standingTexts.insert(candidate.line.text);
        candidates.push_back(candidate);
    }

    // The nearest first, as many as the table holds beside the pilot's own.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.distanceMetres < b.distanceMetres; });
    const int room = std::max(0, MaxZones - pilotEntries);
    std::vector<Candidate> written;
    std::vector<std::string> undrawable;
    std::vector<std::string> corridorLeftOut;
    int overBudget = 0;
    for (Candidate& candidate : candidates) {
        if (static_cast<int>(written.size()) >= room) {
            ++overBudget;
            if (InCorridor(flight, candidate.distanceMetres)) {
                corridorLeftOut.push_back(candidate.label + ", " +
                                          NmText(candidate.distanceMetres / MetresPerNauticalMile) +
                                          " from the route: left out, the program holds " +
                                          std::to_string(MaxZones));
            }
            continue;
        }
        if (candidate.standing == nullptr) {
            std::string why;
            if (!MakeZoneLine(candidate.fields, candidate.airspace->outline, &candidate.line, &why,
                              toFlight)) {
                undrawable.push_back(candidate.label + " left out: " + why);
                continue;
            }
            if (standingTexts.count(candidate.line.text) != 0) {
                ++duplicates; // another source wrote it so already
                continue;
            }
        }
        written.push_back(candidate);
    }
    // Written by source, each in the order of its file.
    std::stable_sort(written.begin(), written.end(), [&](const Candidate& a, const Candidate& b) {
        return a.record != b.record ? a.record < b.record : a.order < b.order;
    });

    std::string contents = std::string(ToolCommentMark) +
                           "zones imported from OpenAir files; your own lines stay when a file is "
                           "imported again (see " +
                           SourceStateFile + ")\n" + ToolCommentMark +
                           "NAME TYPE NAME-CONTINUED NAME-CONTINUED LETTER FLOOR CEILING LAT LON "
                           "...\n";
    std::vector<int> vertexCounts; // of each entry line, -1 for the pilot's
    for (const std::string& line : parts.pilotLines) {
        contents += line + "\n";
        if (IsEntryLine(line, false)) {
            vertexCounts.push_back(-1);
        }
    }
    double mostExcess = 0.0;
    std::vector<std::string> excessive;
    std::map<std::pair<int, std::string>, std::string> standingWritten;
    std::map<int, std::vector<SourceEntry>> wrote; // by record
    for (const Candidate& candidate : written) {
        const std::string text = candidate.line.text.substr(0, candidate.line.text.size() - 1);
        vertexCounts.push_back(static_cast<int>(candidate.line.vertices.size()));
        if (candidate.standing != nullptr) {
            for (const std::string& note : candidate.standing->notes) {
                contents += note + "\n";
            }
            contents += candidate.line.text;
            standingWritten[{candidate.record, candidate.id}] = text;
            continue;
        }
        for (const std::string& note : candidate.notes) {
            report.changes.push_back(candidate.label + ": " + note);
        }
        const double excess = candidate.line.excessMetres;
        const std::string excessText =
            NmText(excess / MetresPerNauticalMile) + " outside the true boundary at most";
        contents += ToolNoteMark + candidate.label + ": " + excessText + "\n" + candidate.line.text;
        wrote[candidate.record].push_back(SourceEntry{candidate.id, text});
        mostExcess = std::max(mostExcess, excess);
        if (excess > ExcessListedMetres) {
            excessive.push_back(candidate.label + ": its outline lies up to " + excessText);
        }
    }
    report.changes.insert(report.changes.end(), excessive.begin(), excessive.end());
    report.changes.insert(report.changes.end(), undrawable.begin(), undrawable.end());
    report.changes.insert(report.changes.end(), corridorLeftOut.begin(), corridorLeftOut.end());
    for (std::size_t f = 0; f < sources.size(); ++f) {
        SourceRecord& record = state.records[static_cast<std::size_t>(records[f])];
        record.wrote = wrote[records[f]];
        record.held = HeldOf(parts, sources[f]);
    }
    KeepOtherSources(&state, "zones.txt", sources, parts, standingWritten);

    std::string kept;
    if (!ReplaceDataFile(path, contents, &kept, &report.error) ||
        !ReplaceFile(JoinPath(options.directory, SourceStateFile), SourceStateText(state),
                     &report.error)) {
        report.ok = false;
        return report;
    }
    if (!kept.empty()) {
        report.changes.push_back("the previous zones are kept in " + kept);
    }
    ResetZoneTable();
    LoadZones();
    bool same = ZoneTable.count == std::min(MaxZones, static_cast<int>(vertexCounts.size()));
    for (int i = 0; same && i < ZoneTable.count; ++i) {
        const int expected = vertexCounts[static_cast<std::size_t>(i)];
        same = expected < 0 || ZoneTable.zone[i].vertexCount == expected;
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
    const int others = static_cast<int>(standingWritten.size());
    report.summaries.push_back(
        path + ": " + std::to_string(static_cast<int>(written.size()) - others) + " of " +
        std::to_string(read) + " zones read written" +
        (pilotEntries + others > 0
             ? " beside " + std::to_string(pilotEntries) + " of your own and " +
                   std::to_string(others) + " of other files"
             : ""));
    const struct {
        int count;
        std::string why;
    } leftOut[] = {
        {duplicates, "as duplicates of a zone read before"},
        {heldBack, "that you edited or deleted (named below)"},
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
