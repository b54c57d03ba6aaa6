#include "zone_import.h"

#include "flight_choice.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "openair_reader.h"
#include "program_files.h"
#include "zone_line.h"

#include <algorithm>

namespace {

std::string Joined(const std::vector<std::string>& texts, const std::string& between) {
    std::string all;
    for (const std::string& text : texts) {
        all += (all.empty() ? "" : between) + text;
    }
    return all;
}

std::string NmFromRoute(double metres) {
    return NmText(metres / MetresPerNauticalMile) + " from the route";
}

// What the choice of the nearest made of the candidates.
struct WrittenChoice {
    std::vector<ZoneCandidate> written; // in the order of the files
    int overBudget = 0;
    std::vector<std::string> undrawable;      // named, each with why
    std::vector<std::string> corridorLeftOut; // zones near a route not written, named
};

// The nearest first, as many as the table holds, each laid out as its zone
// line; a zone within the corridor that cannot be written is named there.
WrittenChoice ChooseWritten(std::vector<ZoneCandidate> candidates, const FlightChoice& flight) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ZoneCandidate& a, const ZoneCandidate& b) {
                         return a.distanceMetres < b.distanceMetres;
                     });
    WrittenChoice choice;
    const FlightDistance distance = [&flight](GeoPoint point) {
        return PointDistanceMetres(flight, point);
    };
    for (ZoneCandidate& candidate : candidates) {
        const bool near = InCorridor(flight, candidate.distanceMetres);
        if (static_cast<int>(choice.written.size()) >= MaxZones) {
            ++choice.overBudget;
            if (near) {
                choice.corridorLeftOut.push_back(
                    candidate.label + ", " + NmFromRoute(candidate.distanceMetres) +
                    ": left out, the program holds " + std::to_string(MaxZones));
            }
            continue;
        }
        std::string why;
        if (!MakeZoneLine(candidate.fields, candidate.airspace->outline, &candidate.line, &why,
                          distance)) {
            choice.undrawable.push_back(candidate.label + " left out: " + why);
            if (near) {
                choice.corridorLeftOut.push_back(candidate.label + ", " +
                                                 NmFromRoute(candidate.distanceMetres) +
                                                 ": left out, " + why);
            }
            continue;
        }
        choice.written.push_back(candidate);
    }
    std::stable_sort(
        choice.written.begin(), choice.written.end(),
        [](const ZoneCandidate& a, const ZoneCandidate& b) { return a.order < b.order; });
    return choice;
}

// A comment line of zones.txt, cut to what one line holds, so that it is
// read as one comment and no more (the rest of a longer line would load as
// a line of its own).
std::string CommentLine(const std::string& text) {
    return FirstCharacters("# " + text, ZoneLineLimit - 1) + "\n";
}

// Writes DIR/zones.txt: a header naming the files, then each zone's line
// below a comment that names it and how far its outline lies outside the
// true boundary; then reads it back through the system's loader. False,
// with the reason in report->error, when it cannot be written or does not
// load as written.
bool WriteZoneFile(const std::string& path, const std::vector<std::string>& inputs,
                   const std::vector<ZoneCandidate>& written, ToolReport* report) {
    std::string contents =
        CommentLine("Zones imported by tarnwheel-data import-openair from " +
                    Joined(inputs, ", ")) +
        CommentLine("NAME TYPE NAME-CONTINUED NAME-CONTINUED LETTER FLOOR CEILING LAT LON ...");
    for (const ZoneCandidate& candidate : written) {
        contents += CommentLine(candidate.label + ": " +
                                NmText(candidate.line.excessMetres / MetresPerNauticalMile) +
                                " outside the true boundary at most") +
                    candidate.line.text;
    }
    std::string kept;
    if (!ReplaceDataFile(path, contents, &kept, &report->error)) {
        return false;
    }
    if (!kept.empty()) {
        report->changes.push_back("the previous zones are kept in " + kept);
    }
    ResetZoneTable();
    LoadZones();
    bool same = ZoneTable.count == static_cast<int>(written.size());
    for (int i = 0; same && i < ZoneTable.count; ++i) {
        same = ZoneTable.zone[i].vertexCount ==
               static_cast<int>(written[static_cast<std::size_t>(i)].line.vertices.size());
    }
    if (!same) {
        report->error = path + " does not load back as written";
    }
    return same;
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
    int read = 0;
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
        read += static_cast<int>(files.back().size());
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

    PassedOver passed;
    const WrittenChoice choice = ChooseWritten(
        ZoneCandidates(files, inputs, flight, ground, options.belowFeet, &passed), flight);

    // Each zone written is named once, with all that was made of it.
    double mostExcess = 0.0;
    std::vector<std::string> excessive;
    for (const ZoneCandidate& candidate : choice.written) {
        if (!candidate.notes.empty()) {
            report.changes.push_back(candidate.label + ": " + Joined(candidate.notes, "; "));
        }
        const double excess = candidate.line.excessMetres;
        mostExcess = std::max(mostExcess, excess);
        if (excess > ExcessListedMetres) {
            excessive.push_back(candidate.label + ": its outline lies up to " +
                                NmText(excess / MetresPerNauticalMile) +
                                " outside the true boundary at most");
        }
    }
    report.changes.insert(report.changes.end(), excessive.begin(), excessive.end());
    report.changes.insert(report.changes.end(), choice.undrawable.begin(), choice.undrawable.end());
    report.changes.insert(report.changes.end(), choice.corridorLeftOut.begin(),
                          choice.corridorLeftOut.end());

    const std::string path = JoinPath(options.directory, "zones.txt");
    if (!WriteZoneFile(path, inputs, choice.written, &report)) {
        report.ok = false;
        return report;
    }

    report.summaries.push_back(path + ": " + std::to_string(choice.written.size()) + " of " +
                               std::to_string(read) + " zones read written");
    const struct {
        int count;
        std::string why;
    } leftOut[] = {
        {passed.duplicates, "as duplicates of a zone read before"},
        {passed.above, options.belowFeet
                           ? "with their floor at or above --below " + FeetText(*options.belowFeet)
                           : ""},
        {passed.beyondRadius, flight.radiusNm ? "beyond --radius " + NmText(*flight.radiusNm) : ""},
        {choice.overBudget, "beyond the " + std::to_string(MaxZones) +
                                " nearest (the program holds " + std::to_string(MaxZones) + ")"},
        {static_cast<int>(choice.undrawable.size()), "that cannot be drawn (listed)"},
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
    if (!choice.corridorLeftOut.empty()) {
        report.ok = false;
        report.error = "written, but " + std::to_string(choice.corridorLeftOut.size()) +
                       " zones within " + NmText(flight.corridorNm) + " of the route left out";
    }
    return report;
}
