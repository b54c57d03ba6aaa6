/*
 * Turns the points of a CUP file into waypoint records and merges offered waypoints into a
 * directory's waypoints.txt. ImportCup reads the input and then the runway table, CupWaypoints
 * gives each point its kind, group and runway ends, and WriteWaypoints chooses, writes and checks.
 * Errors travel in the shared ToolReport: a step that fails before the writing fills it in and the
 * later steps do not run. In WriteWaypoints the ids come before the names, the flight before the
 * plan, and the new file before it is loaded back.
 */
#include "waypoint_import.h"

#include "counted.h"
#include "import_input.h"
#include "navdb/waypoint_file.h"
#include "platform/directory_layout.h"
#include "program_files.h"
#include "route_check.h"
#include "runway_match.h"
#include "source_state.h"
#include "waypoint_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

std::string Decimal(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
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

// With direction 90 and 1000 metres, end 0 lies 500 metres towards 270 and end 1 500 metres
// towards 90. The sum is not brought back under 360: direction 270 hands Destination 450.
void RunwayEnds(GeoPoint midpoint, double directionDegrees, double metres, GeoPoint ends[2]) {
    ends[0] = Destination(midpoint, directionDegrees + 180.0, metres / 2.0);
    ends[1] = Destination(midpoint, directionDegrees, metres / 2.0);
}

std::vector<ImportedWaypoint> CupWaypoints(const CupFile& cup, const RunwayTable* runways) {
    std::vector<ImportedWaypoint> offered;
    for (const CupWaypoint& point : cup.waypoints) {
        // The empty braces matter: they start runwayFrom at None and hasRunway at false, which is
        // how points without a runway leave this loop.
        ImportedWaypoint waypoint{};
        waypoint.line = point.line;
        // The code is preferred because it is short; the name stands in for a missing one.
        // AssignIds builds the id from this text, so changing the preference changes the ids by
        // which a later import finds its entries.
        waypoint.given = point.code.empty() ? point.name : point.code;
        waypoint.kind = KindOfStyle(point.style);
        // Style 3 lies in this range but KindOfStyle makes it 'R', so it is grouped as Landable
        // and still gets neither elevation nor runway ends.
        waypoint.group = point.style >= 2 && point.style <= 5 ? WaypointGroup::Landable
                         : waypoint.kind == 'V'               ? WaypointGroup::Navaid
                                                              : WaypointGroup::Turnpoint;
        waypoint.position = point.position;
        if (waypoint.kind == 'A') {
            waypoint.elevationFeet = point.elevationFeet;
            const RunwayMatch match =
                runways != nullptr
                    ? MatchRunway(*runways, point.code, point.position, point.runwayDirection)
                    : RunwayMatch{RunwayMatchKind::None, nullptr};
            // A surveyed match wins over the direction and length in the CUP file. Without a
            // table, or without a match, the ends are laid out instead, and only if both values
            // are there and the length is above zero.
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

// hasRunway decides whether the ends are written, not runwayFrom: an airfield may know its ends
// and still be written without them. CupWaypoints leaves hasRunway false.
std::string WaypointLine(const ImportedWaypoint& waypoint) {
    std::string line = waypoint.name + " " + Decimal(waypoint.position.latitude, 5) + " " +
                       Decimal(waypoint.position.longitude, 5) + " " + waypoint.kind;
    if (waypoint.kind == 'A') {
        // An airfield without an elevation is written with 0, since the runway ends must follow an
        // elevation. Rounding first takes halves away from zero, so 1410.5 becomes 1411, where
        // printf alone usually gives the even 1410.
        line += " " + Decimal(std::round(waypoint.elevationFeet.value_or(0.0)), 0);
        if (waypoint.hasRunway) {
            for (const GeoPoint& end : waypoint.runwayEnd) {
                line += " " + Decimal(end.latitude, 5) + " " + Decimal(end.longitude, 5);
            }
        }
    }
    return line + "\n";
}

// The waypoints are taken by value because ids are assigned in this copy. Every return above
// ReplaceDataAndState leaves waypoints.txt unreplaced.
void WriteWaypoints(std::vector<ImportedWaypoint> offered, const ImportOptions& options,
                    const std::string& readSummary, ToolReport* report) {
    if (offered.empty()) {
        report->ok = false;
        report->error = readSummary + ": no waypoints to import; the directory is left as it was";
        return;
    }
    // OfferedNames looks waypoints up in the state by id, so the ids must be there first.
    AssignIds(&offered);
    // A file of the directory's that cannot be read (a directory in its
    // place) is refused as an input would be: one line, nothing written.
    SourceState state;
    bool unreadable = false;
    if (!ReadSourceState(options.directory, &state, &report->error, &unreadable)) {
        report->ok = false;
        // Only an unreadable file counts as refused; any other failure to read the state is a
        // plain error.
        report->refused = unreadable;
        return;
    }
    const std::string source = SourceNameOf(options.input);
    // The flight and the routes, against waypoints.txt as it stands and the
    // names this import writes.
    FlightRequest request{options.directory, options.routes, options.centre, options.radiusNm,
                          options.corridorNm};
    std::vector<GeoPoint> positions;
    for (const ImportedWaypoint& waypoint : offered) {
        positions.push_back(waypoint.position);
    }
    for (const auto& [name, position] : OfferedNames(offered, state, source)) {
        // emplace does not overwrite, so of several waypoints with one name the first in the file
        // is kept.
        request.offeredPoints.emplace(name, position);
    }
    FlightChoice flight;
    if (!ChooseFlight(request, positions, &flight, &report->error)) {
        report->ok = false;
        return;
    }
    // Collected before the file changes: the plan gets the names the routes use, and the same list
    // is checked again after the new file is loaded.
    const std::vector<RouteReference> references =
        RouteReferences(options.directory, options.routes);
    std::vector<WaypointGroup> kinds;
    for (const std::string& name : options.kinds) {
        WaypointGroup group{};
        // A name GroupOfName does not know adds nothing to the list.
        if (GroupOfName(name, &group)) {
            kinds.push_back(group);
        }
    }
    const std::string path = JoinPath(options.directory, "waypoints.txt");
    std::string old;
    if (!ReadFileIfPresent(path, &old, &report->error)) {
        report->ok = false;
        report->refused = true;
        return;
    }
    // Only the exact starting text is dropped. With one character changed it goes through
    // SplitDataFile like any other content.
    if (old == NewWaypointsFileText) {
        old.clear(); // the comments of a new directory give way to the import's
    }
    const DataFileParts parts = SplitDataFile(AsUtf8(old), state, "waypoints.txt", {source});

    report->summaries.push_back(readSummary);
    const std::vector<std::string> flightLines = FlightSummaryLines(flight);
    report->summaries.insert(report->summaries.end(), flightLines.begin(), flightLines.end());
    report->changes.insert(report->changes.end(), parts.notes.begin(), parts.notes.end());
    // The plan gets the state by pointer, and that state is what is saved below, so the old text
    // has to be split before this call.
    const WaypointFilePlan plan = PlanWaypointFile(offered, source, parts, flight,
                                                   RouteNames(references), kinds, &state, report);

    // The heading is built anew for each import. The plan's lines are appended as they are, so
    // each must bring its own line feed, as WaypointLine does.
    std::string contents = std::string(ToolCommentMark) +
                           "your own lines stay when a source "
                           "is imported again (see " +
                           SourceStateFile + ")\n" + ToolCommentMark +
                           "NAME LATITUDE LONGITUDE KIND [ELEVATION [END1-LAT "
                           "END1-LON END2-LAT END2-LON]]\n";
    for (const std::string& line : plan.lines) {
        contents += line;
    }
    // A dry run stops short of the files: the summary says what an import
    // would write.
    if (!options.dryRun) {
        std::string kept;
        // Data and state go in one call because the state remembers which lines the sources wrote;
        // one without the other would no longer agree.
        if (!ReplaceDataAndState(path, contents, JoinPath(options.directory, SourceStateFile),
                                 SourceStateText(state), &kept, &report->error)) {
            report->ok = false;
            return;
        }
        if (!kept.empty()) {
            report->changes.push_back("the previous waypoints are kept in " + kept);
        }
        // Read back as the program will.
        ResetWaypointTable();
        // The table was just emptied, so its count is of this load alone and can be held against
        // the plan. A mismatch is reported with the new file already in place.
        const bool loaded = LoadWaypoints();
        if (!loaded || WaypointTable.count != plan.entries) {
            report->ok = false;
            report->error = path + " does not load back as written";
        }
        for (const std::string& line : BrokenRoutes(references)) {
            report->warnings.push_back(line);
            report->ok = false;
            report->error = "a route no longer holds after the import";
        }
    }
    int airfields = 0;
    // Indexed by the enum's values 0 to 2; a further enumerator needs a longer array.
    int counted[3] = {0, 0, 0}; // by RunwayEndsFrom of what was written
    for (const ImportedWaypoint& waypoint : plan.written) {
        if (waypoint.kind == 'A') {
            ++airfields;
            ++counted[static_cast<int>(waypoint.hasRunway ? waypoint.runwayFrom
                                                          : RunwayEndsFrom::None)];
        }
    }
    // What the plan holds beyond its written waypoints is reported as the pilot's own: 120 entries
    // with 115 written give 5.
    report->summaries.push_back(
        path + ": " + Counted(static_cast<std::size_t>(plan.entries), "waypoint") + " (" +
        std::to_string(plan.entries - static_cast<int>(plan.written.size())) + " your own; " +
        Counted(static_cast<std::size_t>(airfields), "airfield") + ": " +
        std::to_string(counted[static_cast<int>(RunwayEndsFrom::Surveyed)]) +
        " with surveyed runway ends, " +
        std::to_string(counted[static_cast<int>(RunwayEndsFrom::Laid)]) + " with laid ends, " +
        std::to_string(counted[static_cast<int>(RunwayEndsFrom::None)]) + " without runway)");
    if (options.dryRun) {
        report->summaries.push_back("dry run: nothing written, " + path + " and " +
                                    SourceStateFile + " are as they were");
    }
    // A waypoint the flight passes that did not fit: find out on the ground.
    if (plan.corridorLeftOut > 0 && report->ok) {
        // The result is not ok although the files may have been written, which is why the text
        // begins with "written". An earlier error is kept, as this is reached only while the
        // report is still ok.
        report->ok = false;
        report->error = std::string(options.dryRun ? "would be written" : "written") + ", but " +
                        Counted(static_cast<std::size_t>(plan.corridorLeftOut), "waypoint") +
                        " within " + NmText(flight.corridorNm) + " of the route left out";
    }
}

bool ReadRunwaysOption(const ImportOptions& options, RunwayTable* table, ToolReport* report) {
    if (options.runways.empty()) {
        return true;
    }
    InputLines lines;
    if (!OpenTableInput(options.runways, &lines, report)) {
        return false;
    }
    std::string why;
    const bool read = ReadRunwayTable(lines, table, &why);
    // The input is finished before the parse result is looked at, so trouble with the input itself
    // is reported ahead of a table that does not parse.
    if (!FinishImportInput(options.runways + " ", lines, report)) {
        return false;
    }
    if (!read) {
        report->ok = false;
        report->error = options.runways + ": " + why;
        return false;
    }
    report->summaries.push_back(
        options.runways + ": " + Counted(static_cast<std::size_t>(table->read), "runway") +
        " read, " + std::to_string(table->runways.size()) + " open with both thresholds surveyed");
    return true;
}

ToolReport ImportCup(const ImportOptions& options) {
    ToolReport report;
    InputLines lines;
    if (!OpenImportInput(options.input, "a CUP file", options.directory, &lines, &report)) {
        return report;
    }
    const CupFile cup = ReadCup(lines);
    // The lines skipped first, then the waypoints refused.
    const bool finished = FinishImportInput("", lines, &report);
    report.warnings.insert(report.warnings.end(), cup.refused.begin(), cup.refused.end());
    if (!finished) {
        return report;
    }
    RunwayTable runways;
    if (!ReadRunwaysOption(options, &runways, &report)) {
        return report;
    }
    // A null pointer, not an empty table, tells CupWaypoints that no runways were given.
    WriteWaypoints(CupWaypoints(cup, options.runways.empty() ? nullptr : &runways), options,
                   options.input + ": " + Counted(cup.waypoints.size(), "waypoint") + " read",
                   &report);
    return report;
}
