/*
 * Turns a table of airports and, if asked, one of radio beacons into a single list of waypoints
 * and hands it to WriteWaypoints. ImportAirports reads the runways first, because each airport row
 * looks up its own while it is read; the beacons are then appended to the same list, so both
 * tables share the limit. Each row is judged by a visitor given to ReadCsvTable, which counts the
 * rows it drops and names the unreadable ones in a shared MessageList. A step that fails returns
 * the report before WriteWaypoints is called.
 */
#include "airport_import.h"

#include "counted.h"
#include "csv_table.h"
#include "import_input.h"
#include "input_quote.h"
#include "program_files.h"
#include "runway_match.h"
#include "text_fields.h"

#include <cmath>

// The header's extern declaration must be seen before this line, since a const at namespace scope
// is otherwise private to its file. A type added here belongs in AirportTypes too if IsAirportType
// is to accept it.
const std::vector<std::string> DefaultAirportTypes = {"small_airport", "medium_airport",
                                                      "large_airport"};

namespace {

const char* const AirportTypes[] = {"small_airport", "medium_airport", "large_airport",
                                    "heliport",      "seaplane_base",  "balloonport"};

const char* const NavaidTypes[] = {"VOR", "VOR-DME", "VORTAC", "NDB", "NDB-DME", "DME", "TACAN"};

std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

// Names a row left out: "PATH:LINE: what; left out".
void LeaveOut(MessageList* left, const std::string& path, int line, const std::string& what) {
    // The path is part of the message because rows of both tables go into one list.
    left->Add(path + ":" + std::to_string(line) + ": " + what + "; left out");
}

// Why the row of ident at the position given is unreadable.
std::string Unreadable(const char* what, const std::string& ident, const std::string& latitude,
                       const std::string& longitude) {
    // A missing ident is reported ahead of a bad position: without it only the line number can
    // name the row.
    if (ident.empty()) {
        return std::string("a ") + what + " without ident";
    }
    return std::string(what) + " " + QuoteInput(ident) + " has no readable position (latitude " +
           QuoteInput(latitude) + ", longitude " + QuoteInput(longitude) + ")";
}

// Called only for a row that would become a waypoint, so a table with exactly MaxTableWaypoints of
// them passes, whatever dropped rows follow. The reason goes to the lines and not to *error:
// ReadCsvTable returns true when a visitor ends the reading.
bool Full(InputLines& lines, const std::vector<ImportedWaypoint>& waypoints) {
    if (waypoints.size() < MaxTableWaypoints) {
        return false;
    }
    lines.Stop("more than " + std::to_string(MaxTableWaypoints) +
               " waypoints, more than one import takes; choose fewer --types or cut it to the "
               "region you fly");
    return true;
}

} // namespace

bool IsAirportType(const std::string& type) {
    for (const char* known : AirportTypes) {
        if (type == known) {
            return true;
        }
    }
    return false;
}

// Each row is tested for closed, type, position and limit in that order and leaves at the first
// that applies. Every row read therefore ends in exactly one count or in *waypoints, except the
// row that meets the limit.
bool AirportWaypoints(InputLines& lines, const std::string& path,
                      const std::vector<std::string>& types, const RunwayTable& runways,
                      std::vector<ImportedWaypoint>* waypoints, AirportCounts* counts,
                      MessageList* left, std::string* error) {
    const std::vector<std::string> columns = {"ident", "type", "latitude_deg", "longitude_deg",
                                              "elevation_ft"};
    // The fields stand in the order of columns, whatever the file's own order, and a short row is
    // filled up with empty ones, so f[0] to f[4] exist.
    const auto visit = [&](const CsvRecord& record) {
        const std::vector<std::string>& f = record.fields;
        ++counts->read;
        if (f[1] == "closed") {
            ++counts->closed;
            return true;
        }
        bool wanted = false;
        for (const std::string& type : types) {
            wanted = wanted || f[1] == type;
        }
        if (!wanted) {
            ++counts->otherType;
            return true;
        }
        ImportedWaypoint waypoint{};
        // A failed CsvPosition may leave a latitude behind in waypoint, which is dropped with the
        // row.
        if (f[0].empty() || !CsvPosition(f[2], f[3], &waypoint.position)) {
            ++counts->unreadable;
            LeaveOut(left, path, record.line, Unreadable("airport", f[0], f[2], f[3]));
            return true;
        }
        if (Full(lines, *waypoints)) {
            return false;
        }
        waypoint.line = record.line;
        waypoint.given = f[0];
        waypoint.kind = 'A';
        waypoint.group = WaypointGroup::Landable;
        double feet = 0.0;
        // An empty or unreadable elevation does not cost the airport its place; elevationFeet just
        // keeps its initial value.
        if (CsvNumber(f[4], &feet)) {
            waypoint.elevationFeet = feet;
        }
        // The airport's position is its reference point, not the middle of
        // a runway: without a surveyed runway none is drawn.
        if (const SurveyedRunway* runway = LongestRunwayOf(runways, waypoint.given)) {
            waypoint.runwayFrom = RunwayEndsFrom::Surveyed;
            waypoint.runwayEnd[0] = runway->end[0];
            waypoint.runwayEnd[1] = runway->end[1];
        }
        waypoints->push_back(waypoint);
        return true;
    };
    return ReadCsvTable(lines, columns, visit, error);
}

bool NavaidWaypoints(InputLines& lines, const std::string& path,
                     std::vector<ImportedWaypoint>* waypoints, int* read, int* others,
                     MessageList* left, std::string* error) {
    const std::vector<std::string> columns = {"ident", "type", "latitude_deg", "longitude_deg"};
    // Follows the same steps as the airport visitor, but rows of other types and unreadable
    // beacons share one count.
    const auto visit = [&](const CsvRecord& record) {
        const std::vector<std::string>& f = record.fields;
        ++*read;
        bool beacon = false;
        for (const char* type : NavaidTypes) {
            beacon = beacon || f[1] == type;
        }
        ImportedWaypoint waypoint{};
        if (!beacon) {
            ++*others;
            return true;
        }
        if (f[0].empty() || !CsvPosition(f[2], f[3], &waypoint.position)) {
            ++*others;
            LeaveOut(left, path, record.line, Unreadable("beacon", f[0], f[2], f[3]));
            return true;
        }
        if (Full(lines, *waypoints)) {
            return false;
        }
        waypoint.line = record.line;
        waypoint.given = f[0];
        waypoint.kind = 'V';
        waypoint.group = WaypointGroup::Navaid;
        // Airports and beacons end in one list, where a line number alone does not tell the file;
        // airports leave this field at its initial value.
        waypoint.file = path;
        waypoints->push_back(waypoint);
        return true;
    };
    return ReadCsvTable(lines, columns, visit, error);
}

ToolReport ImportAirports(const ImportOptions& options) {
    ToolReport report;
    // Gets only the error text to fill, so ok is cleared here; the helpers below take the whole
    // report.
    if (!UseProgramDirectory(options.directory, &report.error)) {
        report.ok = false;
        return report;
    }
    InputLines airportLines;
    if (!OpenTableInput(options.input, &airportLines, &report)) {
        return report;
    }
    RunwayTable runways;
    if (!ReadRunwaysOption(options, &runways, &report)) {
        return report;
    }
    // Both choices are const vectors that outlive this function, so the reference binds without a
    // copy.
    const std::vector<std::string>& types =
        options.airportTypes.empty() ? DefaultAirportTypes : options.airportTypes;
    std::vector<ImportedWaypoint> offered;
    AirportCounts counts;
    MessageList left;
    std::string why;
    const bool read = AirportWaypoints(airportLines, options.input, types, runways, &offered,
                                       &counts, &left, &why);
    // Comes before the test of read because a true result does not mean the whole file was read:
    // AirportWaypoints also returns true when the limit stopped the lines or when they failed.
    if (!FinishImportInput(options.input + " ", airportLines, &report)) {
        return report;
    }
    if (!read) {
        report.ok = false;
        report.error = options.input + ": " + why;
        return report;
    }
    // Taken before the beacons join the same list: with 500 here and 620 offered at the end, the
    // navaid summary says 120 beacons.
    const std::size_t airports = offered.size();
    std::string readSummary = options.input + ": " + std::to_string(counts.read) +
                              " airports read, " + std::to_string(airports) + " of the types " +
                              Listed(types) + " (" + std::to_string(counts.closed) + " closed, " +
                              std::to_string(counts.otherType) + " of other types left out)";
    // Gives the full number, while left names at most 20 rows of a kind.
    if (counts.unreadable > 0) {
        report.warnings.push_back(Counted(static_cast<std::size_t>(counts.unreadable), "airport") +
                                  " without ident or readable position left out");
    }
    if (!options.navaids.empty()) {
        int navaidsRead = 0;
        int others = 0;
        InputLines navaidLines;
        if (!OpenTableInput(options.navaids, &navaidLines, &report)) {
            return report;
        }
        const bool beacons = NavaidWaypoints(navaidLines, options.navaids, &offered, &navaidsRead,
                                             &others, &left, &why);
        if (!FinishImportInput(options.navaids + " ", navaidLines, &report)) {
            return report;
        }
        if (!beacons) {
            report.ok = false;
            report.error = options.navaids + ": " + why;
            return report;
        }
        report.summaries.push_back(options.navaids + ": " + std::to_string(navaidsRead) +
                                   " navaids read, " + std::to_string(offered.size() - airports) +
                                   " radio beacons (" + std::to_string(others) +
                                   " of other types or without position left out)");
    }
    // Copied only after both tables are read, since a later Add could still change the "... and N
    // more" lines in left.
    report.warnings.insert(report.warnings.end(), left.Lines().begin(), left.Lines().end());
    WriteWaypoints(offered, options, readSummary, &report);
    return report;
}
