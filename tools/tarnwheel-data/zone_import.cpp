/*
 * Reads OpenAir airspace, picks the zones nearest the flight and writes them into zones.txt beside
 * the pilot's own lines and the zones left there by imports of other files. ImportOpenAir leads:
 * the files become candidates, those the pilot edited or deleted are held back, StandingZones
 * turns the older lines into candidates too, and ChooseWritten lets them compete for the room the
 * pilot's lines leave. The import state is brought up to date from that choice before
 * WriteZoneFile stores both and loads zones.txt back through the global ZoneTable. The report can
 * come back failed although the file was written.
 */
#include "zone_import.h"

#include "counted.h"
#include "flight_choice.h"
#include "import_input.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "openair_holding.h"
#include "openair_reader.h"
#include "platform/directory_layout.h"
#include "program_files.h"
#include "progress_line.h"
#include "source_state.h"
#include "zone_line.h"
#include "zone_sources.h"

#include <algorithm>
#include <map>
#include <set>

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

// How near the route a zone lies, as a warning names it.
std::string NearnessOf(const ZoneCandidate& candidate) {
    return PlaceUnknown(candidate) ? "where it lies unknown (boundary records not understood)"
                                   : NmFromRoute(candidate.distanceMetres);
}

// What the choice of the nearest made of the candidates.
struct WrittenChoice {
    std::vector<ZoneCandidate> written; // by file, each in its order
    int overBudget = 0;
    int duplicates = 0;                       // written so already by another file's import
    std::vector<std::string> undrawable;      // named, each with why
    std::vector<std::string> corridorLeftOut; // zones near a route not written, named
};

// The nearest first, as many as the room beside the pilot's zones holds,
// each laid out as its zone line (the other files' standing zones are laid
// out already); a zone within the corridor that cannot be written is named
// there.
WrittenChoice ChooseWritten(std::vector<ZoneCandidate> candidates, const FlightChoice& flight,
                            int room, const std::set<std::string>& standingTexts) {
    // The sort is stable, so zones equally near keep the order the caller gave them: ImportOpenAir
    // puts the newly read ones before the standing ones, and at the edge of the room the new one
    // gets the place.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ZoneCandidate& a, const ZoneCandidate& b) {
                         return a.distanceMetres < b.distanceMetres;
                     });
    WrittenChoice choice;
    const FlightDistance distance = [&flight](GeoPoint point) {
        return PointDistanceMetres(flight, point);
    };
    // Laying the outlines of a national file takes a while: shown on a terminal.
    ProgressLine progress(stderr, "laying outlines");
    const std::size_t outlines = std::min(candidates.size(), static_cast<std::size_t>(room));
    for (ZoneCandidate& candidate : candidates) {
        progress.Update(choice.written.size(), outlines);
        const bool near = InCorridor(flight, candidate.distanceMetres);
        // Only written zones take up room, so one that cannot be drawn or is a duplicate lets the
        // next nearest move up: with room for 2 and A, the nearest of A, B, C and D, undrawable, B
        // and C are written and D is over budget. The loop runs on when the room is full, because
        // the later candidates still have to be counted and those in the corridor named.
        if (static_cast<int>(choice.written.size()) >= room) {
            ++choice.overBudget;
            if (near) {
                choice.corridorLeftOut.push_back(candidate.label + ", " + NearnessOf(candidate) +
                                                 ": left out, the program holds " +
                                                 std::to_string(MaxZones));
            }
            continue;
        }
        // A standing zone brings its finished line, and StandingZones sets no airspace for it, so
        // it must leave the loop before MakeZoneLine reads the outline. It can still lose its
        // place above when nearer zones fill the room.
        if (candidate.standing != nullptr) {
            choice.written.push_back(candidate);
            continue;
        }
        std::string why;
        // The distance makes the ring start at its vertex nearest the flight. StandingZones turns
        // the older lines by the same measure; without that, the same outline could begin at
        // another vertex and slip past the text comparison below.
        if (!MakeZoneLine(candidate.fields, candidate.airspace->outline, &candidate.line, &why,
                          distance)) {
            choice.undrawable.push_back(candidate.label + " left out: " + why);
            if (near) {
                choice.corridorLeftOut.push_back(candidate.label + ", " + NearnessOf(candidate) +
                                                 ": left out, " + why);
            }
            continue;
        }
        // Only a line equal in every character counts as a duplicate: name, class, limits and all
        // coordinates, with the line feed that both sides carry. The new zone then gives way to
        // the standing one.
        if (standingTexts.count(candidate.line.text) != 0) {
            ++choice.duplicates;
            continue;
        }
        choice.written.push_back(candidate);
    }
    progress.Update(outlines, outlines);
    std::stable_sort(choice.written.begin(), choice.written.end(),
                     [](const ZoneCandidate& a, const ZoneCandidate& b) {
                         return a.record != b.record ? a.record < b.record : a.order < b.order;
                     });
    return choice;
}

// A comment line of zones.txt, cut to what one line holds, so that it is
// read as one comment and no more (the rest of a longer line would load as
// a line of its own).
std::string CommentLine(const char* mark, const std::string& text) {
    // One character is held back for the line feed: 398 characters of mark and text and the feed
    // make the 399 of ZoneLineLimit.
    return FirstCharacters(mark + text, ZoneLineLimit - 1) + "\n";
}

// Writes DIR/zones.txt: a header, the pilot's lines, then each zone's line
// below the note that names it and how far its outline lies outside the
// true boundary; and the import state beside it. Then reads it back
// through the system's loader. False, with the reason in report->error,
// when it cannot be written or does not load as written.
bool WriteZoneFile(const std::string& path, const std::vector<std::string>& pilotLines,
                   const std::vector<ZoneCandidate>& written, const std::string& stateText,
                   ToolReport* report) {
    std::string contents =
        CommentLine(ToolCommentMark,
                    std::string("zones imported from OpenAir files; your own lines stay when a "
                                "file is imported again (see ") +
                        SourceStateFile + ")") +
        CommentLine(ToolCommentMark,
                    "NAME TYPE NAME-CONTINUED NAME-CONTINUED LETTER FLOOR CEILING LAT LON ...");
    std::vector<int> vertexCounts; // of each line the loader takes, -1 for the pilot's
    for (const std::string& line : pilotLines) {
        contents += line + "\n";
        // Pilot lines that are no entries are written all the same but get no count here, since
        // vertexCounts must match the loaded table place for place.
        if (IsEntryLine(line, false)) {
            vertexCounts.push_back(-1);
        }
    }
    for (const ZoneCandidate& candidate : written) {
        // Standing zones keep the notes they had: how far such an outline lies outside its true
        // boundary cannot be worked out from its line alone. A new zone gets its note from the
        // excess MakeZoneLine measured.
        if (candidate.standing != nullptr) {
            for (const std::string& note : candidate.standing->notes) {
                contents += note + "\n";
            }
        } else {
            contents += CommentLine(
                ToolNoteMark, candidate.label + ": " +
                                  NmText(candidate.line.excessMetres / MetresPerNauticalMile) +
                                  " outside the true boundary at most");
        }
        contents += candidate.line.text;
        vertexCounts.push_back(static_cast<int>(candidate.line.vertices.size()));
    }
    std::string kept;
    // The state goes into the directory of path: "data/zones.txt" gives "data/", and without a
    // slash npos + 1 wraps to 0 and leaves the directory empty. Data and state are handed over
    // together because the state records the lines of exactly this zones.txt.
    if (!ReplaceDataAndState(path, contents,
                             JoinPath(path.substr(0, path.find_last_of('/') + 1), SourceStateFile),
                             stateText, &kept, &report->error)) {
        return false;
    }
    if (!kept.empty()) {
        report->changes.push_back("the previous zones are kept in " + kept);
    }
    // The check runs through the global ZoneTable, so from here on it no longer holds what was
    // loaded before. LoadZones takes no path and must already look in the directory just written.
    ResetZoneTable();
    LoadZones();
    // The table ends at MaxZones, so no more can be expected back when the pilot alone has more:
    // MaxZones + 5 pilot entries leave no room for imports, and a count of MaxZones is right.
    // Otherwise each entry line must be there, the imported ones with their own number of
    // vertices. The new files are already in place by now; a mismatch is reported, not undone.
    bool same = ZoneTable.count == std::min(MaxZones, static_cast<int>(vertexCounts.size()));
    for (int i = 0; same && i < ZoneTable.count; ++i) {
        const int expected = vertexCounts[static_cast<std::size_t>(i)];
        same = expected < 0 || ZoneTable.zone[i].vertexCount == expected;
    }
    if (!same) {
        report->error = path + " does not load back as written";
    }
    return same;
}

// The zones other files' imports wrote, standing in zones.txt, as
// candidates for the room: turned to start nearest this flight.
std::vector<ZoneCandidate> StandingZones(const DataFileParts& parts, const SourceState& state,
                                         const FlightChoice& flight) {
    const FlightDistance distance = [&flight](GeoPoint point) {
        return PointDistanceMetres(flight, point);
    };
    std::vector<ZoneCandidate> standing;
    for (std::size_t k = 0; k < parts.imported.size(); ++k) {
        const StandingLine& line = parts.imported[k];
        ZoneCandidate candidate{};
        std::string turned;
        if (!TurnZoneLine(line.text, distance, &candidate.line.vertices, &turned)) {
            continue;
        }
        candidate.order = static_cast<int>(k);
        candidate.record = line.record;
        candidate.id = line.id;
        // This points into parts.imported and is also the sign by which the other methods tell a
        // standing zone from a new one. The caller's DataFileParts must therefore outlive the
        // candidates and stay unchanged.
        candidate.standing = &line;
        candidate.label = "zones.txt \"" + LineName(line.text) + "\" (from " +
                          state.records[static_cast<std::size_t>(line.record)].source + ")";
        candidate.distanceMetres = OutlineDistanceMetres(flight, candidate.line.vertices);
        // The line feed gives the text the form of a line from MakeZoneLine: ChooseWritten
        // compares the two, WriteZoneFile adds none of its own, and ImportOpenAir cuts one
        // character off for the state.
        candidate.line.text = turned + "\n";
        standing.push_back(candidate);
    }
    return standing;
}

} // namespace

GroundRange GroundOf(const ImportOptions& options) {
    if (options.groundLowFeet) {
        const double high =
            options.groundHighFeet ? *options.groundHighFeet : *options.groundLowFeet;
        return GroundRange{*options.groundLowFeet, high, "--ground"};
    }
    double highest = 0.0;
    // Kept apart from highest, as 0 can be a real answer: an airfield at 600 ft and an obstacle at
    // 1450 ft give 0 to 1450, and a lone airfield at -10 ft gives 0 to 0 with waypoints.txt as its
    // origin. The waypoint table must be loaded before the call; nothing here does it.
    bool any = false;
    for (int i = 0; i < WaypointTable.count; ++i) {
        const std::int32_t kind = WaypointTable.kind[i];
        if (kind == WaypointKindAirfield || kind == WaypointKindObstacle) {
            highest = std::max(highest, static_cast<double>(WaypointTable.elevation[i]));
            any = true;
        }
    }
    if (!any) {
        return GroundRange{0.0, 0.0, "no --ground, no airfield or obstacle in waypoints.txt",
                           false};
    }
    return GroundRange{0.0, highest, "the highest airfield or obstacle of waypoints.txt"};
}

ToolReport ImportOpenAir(const ImportOptions& options) {
    ToolReport report;
    const std::vector<std::string> inputs =
        options.inputs.empty() ? std::vector<std::string>{options.input} : options.inputs;
    std::vector<std::vector<Airspace>> files;
    std::vector<GeoPoint> allPoints;
    int read = 0;
    for (const std::string& input : inputs) {
        InputLines lines;
        if (!OpenImportInput(input, "an OpenAir file", options.directory, &lines, &report)) {
            return report;
        }
        files.push_back(ReadOpenAir(lines));
        if (!FinishImportInput(input + " ", lines, &report)) {
            return report;
        }
        for (const Airspace& airspace : files.back()) {
            allPoints.insert(allPoints.end(), airspace.outline.begin(), airspace.outline.end());
        }
        // The totals grow from file to file, so the import stops at the file that passes the
        // limit, before the next is opened.
        read += static_cast<int>(files.back().size());
        // Each file is held to the most one import takes; so are all of them.
        const std::string tooMuch =
            OpenAirTooMuch(static_cast<std::size_t>(read), allPoints.size(), " together");
        if (!tooMuch.empty()) {
            report.ok = false;
            report.refused = true;
            report.error = Joined(inputs, ", ") + ": " + tooMuch;
            return report;
        }
        report.summaries.push_back(input + ": " + Counted(files.back().size(), "airspace") +
                                   " read");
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
    report.summaries.push_back(
        ground.known
            ? "ground under AGL limits: floors " + FeetText(ground.lowFeet) + ", ceilings " +
                  FeetText(ground.highFeet) + " (" + ground.origin + ")"
            : "ground under AGL limits not known (" + ground.origin + "): floors " +
                  FeetText(ground.lowFeet) + ", ceilings unlimited; --ground LOW,HIGH places them");

    // What other files' imports and the pilot wrote into zones.txt stays.
    SourceState state;
    bool unreadable = false;
    if (!ReadSourceState(options.directory, &state, &report.error, &unreadable)) {
        report.ok = false;
        report.refused = unreadable;
        return report;
    }
    // The sources, and the records below, run parallel to inputs, and candidate.file indexes them
    // all. An element skipped in one would tie zones to another file's record and holds.
    std::vector<std::string> sources;
    for (const std::string& input : inputs) {
        sources.push_back(SourceNameOf(input));
    }
    const std::string path = JoinPath(options.directory, "zones.txt");
    std::string old;
    if (!ReadFileIfPresent(path, &old, &report.error)) {
        report.ok = false;
        report.refused = true;
        return report;
    }
    if (old == NewZonesFileText) {
        old.clear(); // the comments of a new directory give way to the import's
    }
    const DataFileParts parts = SplitDataFile(AsUtf8(old), state, "zones.txt", sources);
    report.changes.insert(report.changes.end(), parts.notes.begin(), parts.notes.end());
    std::vector<int> records;
    for (const std::string& source : sources) {
        records.push_back(
            static_cast<int>(RecordOf(&state, "zones.txt", source) - state.records.data()));
    }
    int pilotEntries = 0;
    // The pilot's lines are all written, ahead of the imports, so their entries are taken off the
    // room first: 3 entries leave MaxZones - 3. Past MaxZones the room is held at 0 and the
    // imports are over budget.
    for (const std::string& line : parts.pilotLines) {
        pilotEntries += IsEntryLine(line, false) ? 1 : 0;
    }

    PassedOver passed;
    std::vector<ZoneCandidate> candidates;
    int heldBack = 0;
    for (ZoneCandidate& candidate :
         ZoneCandidates(files, inputs, flight, ground, options.belowFeet, &passed)) {
        const std::vector<SourceEntry>& held = HeldOf(parts, sources[candidate.file]);
        if (std::any_of(held.begin(), held.end(),
                        [&](const SourceEntry& entry) { return entry.id == candidate.id; })) {
            // The pilot's choice stands, but a zone the route meets is named
            // with how near it lies.
            if (InCorridor(flight, candidate.distanceMetres)) {
                report.warnings.push_back(candidate.label + ", " +
                                          NmFromRoute(candidate.distanceMetres) +
                                          ": your edit or deletion of it stands");
            }
            ++heldBack;
            continue;
        }
        candidate.record = records[candidate.file];
        candidates.push_back(candidate);
    }
    std::set<std::string> standingTexts;
    // These candidates are copied out of a temporary vector, but their standing pointers lead into
    // parts, which lives to the end of the method.
    for (const ZoneCandidate& standing : StandingZones(parts, state, flight)) {
        standingTexts.insert(standing.line.text);
        candidates.push_back(standing);
    }
    const WrittenChoice choice =
        ChooseWritten(candidates, flight, std::max(0, MaxZones - pilotEntries), standingTexts);

    // The import state: what each file wrote now, and the pilot's holds.
    std::map<int, std::vector<SourceEntry>> wrote; // by record
    std::map<std::pair<int, std::string>, SourceEntry> standingWritten;
    for (const ZoneCandidate& candidate : choice.written) {
        // The state keeps the line without its line feed. Lines of both kinds end in one, so the
        // text is not empty and size() - 1 cannot wrap.
        const std::string text = candidate.line.text.substr(0, candidate.line.text.size() - 1);
        if (candidate.standing != nullptr) {
            // A standing line may have been turned to another first vertex, so its text can differ
            // from the one on record. The text as written now is what goes to KeepOtherSources, so
            // that the state can match zones.txt.
            standingWritten[{candidate.record, candidate.id}] = SourceEntry{candidate.id, text};
        } else {
            wrote[candidate.record].push_back(SourceEntry{candidate.id, text});
        }
    }
    for (std::size_t f = 0; f < sources.size(); ++f) {
        SourceRecord& record = state.records[static_cast<std::size_t>(records[f])];
        // A source of which nothing was written gets an empty list, as wrote[] makes one, and so
        // loses its entries of the last import. The holds are carried on, so that an edit or
        // deletion still stands at the next import.
        record.wrote = wrote[records[f]];
        record.held = HeldOf(parts, sources[f]);
    }
    KeepOtherSources(&state, "zones.txt", sources, parts, standingWritten);

    // Each zone written is named once, with all that was made of it.
    double mostExcess = 0.0;
    std::vector<std::string> excessive;
    // A boundary record not understood may leave the outline smaller than
    // the zone: always said, and near the flight the import fails.
    std::size_t gapsNearFlight = 0;
    for (const ZoneCandidate& candidate : choice.written) {
        if (candidate.standing != nullptr) {
            continue;
        }
        if (candidate.outlineGaps > 0) {
            report.warnings.push_back(
                candidate.label + ": " +
                Counted(static_cast<std::size_t>(candidate.outlineGaps), "boundary record") +
                " not understood, so its outline may be drawn smaller than the zone");
            // Zones are counted, not records: one zone with 3 records not understood adds 1. Any
            // count above zero fails the import further down, after the file is written.
            gapsNearFlight += InCorridor(flight, candidate.distanceMetres) ? 1 : 0;
        }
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
    report.warnings.insert(report.warnings.end(), choice.corridorLeftOut.begin(),
                           choice.corridorLeftOut.end());

    // A dry run skips the read-back along with the writing, so ZoneTable is not replaced either.
    // The warnings and changes above are gathered first, so a failed write still returns them.
    if (!options.dryRun &&
        !WriteZoneFile(path, parts.pilotLines, choice.written, SourceStateText(state), &report)) {
        report.ok = false;
        return report;
    }

    // The written zones are of both kinds, so the new ones are what remains: 40 written with 12
    // standing reads as 28. This rests on record and id together naming a standing zone only once,
    // as the map keeps one entry for each pair.
    const int others = static_cast<int>(standingWritten.size());
    report.summaries.push_back(
        path + ": " + std::to_string(static_cast<int>(choice.written.size()) - others) + " of " +
        Counted(static_cast<std::size_t>(read), "zone") + " read " +
        (options.dryRun ? "would be written" : "written") +
        (pilotEntries + others > 0
             ? " beside " + std::to_string(pilotEntries) + " of your own and " +
                   std::to_string(others) + " of other files"
             : ""));
    // All the texts are built before a count is looked at, so an option that may be unset is
    // tested before it is dereferenced. The over-budget count takes in standing zones that lost
    // their place, so the numbers need not add up to the zones read.
    const struct {
        int count;
        std::string why;
    } leftOut[] = {
        {passed.duplicates + choice.duplicates, "as duplicates of a zone read before"},
        {heldBack, "that you edited or deleted (--verbose names them)"},
        {passed.above, options.belowFeet
                           ? "with their floor at or above --below " + FeetText(*options.belowFeet)
                           : ""},
        {passed.beyondRadius, flight.radiusNm ? "beyond --radius " + NmText(*flight.radiusNm) : ""},
        {choice.overBudget, "beyond the " + std::to_string(MaxZones) +
                                " nearest (the program holds " + std::to_string(MaxZones) + ")"},
        {static_cast<int>(choice.undrawable.size()), "that cannot be drawn (--verbose names them)"},
    };
    for (const auto& entry : leftOut) {
        if (entry.count > 0) {
            report.summaries.push_back(LeftOutLine(entry.count, "zone", entry.why));
        }
    }
    report.summaries.push_back("outlines laid around the true boundaries, at most " +
                               NmText(mostExcess / MetresPerNauticalMile) + " outside; " +
                               std::to_string(excessive.size()) + " more than " +
                               NmText(ExcessListedMetres / MetresPerNauticalMile) +
                               (excessive.empty() ? "" : " (--verbose names them)"));
    if (options.dryRun) {
        report.summaries.push_back("dry run: nothing written, " + path + " and " + SourceStateFile +
                                   " are as they were");
    }
    const std::string written = options.dryRun ? "would be written" : "written";
    // Both failures leave the written file in place; ok turns false so that an incomplete picture
    // near the route does not pass for a full import. The error holds one reason, zones left out
    // before zones drawn too small, while the warnings name both. A dry run fails in the same way.
    if (!choice.corridorLeftOut.empty()) {
        report.ok = false;
        report.error = written + ", but " + Counted(choice.corridorLeftOut.size(), "zone") +
                       " within " + NmText(flight.corridorNm) + " of the route left out";
    } else if (gapsNearFlight > 0) {
        report.ok = false;
        report.error = written + ", but " + Counted(gapsNearFlight, "zone") + " within " +
                       NmText(flight.corridorNm) +
                       " of the route may be drawn smaller than they are (named above)";
    }
    return report;
}
