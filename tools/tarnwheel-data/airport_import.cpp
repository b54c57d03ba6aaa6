#include "airport_import.h"

#include "counted.h"
#include "csv_table.h"
#include "program_files.h"
#include "runway_match.h"
#include "text_fields.h"

#include <cmath>

const std::vector<std::string> DefaultAirportTypes = {"small_airport", "medium_airport",
                                                      "large_airport"};

namespace {

const char* const AirportTypes[] = {"small_airport", "medium_airport", "large_airport",
                                    "heliport",      "seaplane_base",  "balloonport"};

const char* const NavaidTypes[] = {"VOR", "VOR-DME", "VORTAC", "NDB", "NDB-DME", "DME", "TACAN"};

bool Position(const std::string& latitude, const std::string& longitude, GeoPoint* point) {
    return CsvNumber(latitude, &point->latitude) && CsvNumber(longitude, &point->longitude) &&
           std::fabs(point->latitude) <= 90.0 && std::fabs(point->longitude) <= 180.0;
}

std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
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

bool AirportWaypoints(const std::string& text, const std::vector<std::string>& types,
                      const RunwayTable& runways, std::vector<ImportedWaypoint>* waypoints,
                      AirportCounts* counts, std::string* error) {
    const std::vector<std::string> columns = {"ident", "type", "latitude_deg", "longitude_deg",
                                              "elevation_ft"};
    const auto visit = [&](const CsvRecord& record) {
        const std::vector<std::string>& f = record.fields;
        ++counts->read;
        if (f[1] == "closed") {
            ++counts->closed;
            return;
        }
        bool wanted = false;
        for (const std::string& type : types) {
            wanted = wanted || f[1] == type;
        }
        if (!wanted) {
            ++counts->otherType;
            return;
        }
        ImportedWaypoint waypoint{};
        if (f[0].empty() || !Position(f[2], f[3], &waypoint.position)) {
            ++counts->unreadable;
            return;
        }
        waypoint.line = record.line;
        waypoint.given = f[0];
        waypoint.kind = 'A';
        waypoint.group = WaypointGroup::Landable;
        double feet = 0.0;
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
    };
    return ReadCsvTable(LinesOf(text), columns, visit, error);
}

bool NavaidWaypoints(const std::string& text, std::vector<ImportedWaypoint>* waypoints, int* read,
                     int* others, std::string* error) {
    const std::vector<std::string> columns = {"ident", "type", "latitude_deg", "longitude_deg"};
    const auto visit = [&](const CsvRecord& record) {
        const std::vector<std::string>& f = record.fields;
        ++*read;
        bool beacon = false;
        for (const char* type : NavaidTypes) {
            beacon = beacon || f[1] == type;
        }
        ImportedWaypoint waypoint{};
        if (!beacon || f[0].empty() || !Position(f[2], f[3], &waypoint.position)) {
            ++*others;
            return;
        }
        waypoint.line = record.line;
        waypoint.given = f[0];
        waypoint.kind = 'V';
        waypoint.group = WaypointGroup::Navaid;
        waypoints->push_back(waypoint);
    };
    return ReadCsvTable(LinesOf(text), columns, visit, error);
}

ToolReport ImportAirports(const ImportOptions& options) {
    ToolReport report;
    if (!UseProgramDirectory(options.directory, &report.error)) {
        report.ok = false;
        return report;
    }
    std::string text;
    if (!ReadImportText(options.input, "a CSV table", &text, &report)) {
        return report;
    }
    RunwayTable runways;
    if (!ReadRunwaysOption(options, &runways, &report)) {
        return report;
    }
    const std::vector<std::string>& types =
        options.airportTypes.empty() ? DefaultAirportTypes : options.airportTypes;
    std::vector<ImportedWaypoint> offered;
    AirportCounts counts;
    std::string why;
    if (!AirportWaypoints(text, types, runways, &offered, &counts, &why)) {
        report.ok = false;
        report.error = options.input + ": " + why;
        return report;
    }
    const std::size_t airports = offered.size();
    std::string readSummary = options.input + ": " + std::to_string(counts.read) +
                              " airports read, " + std::to_string(airports) + " of the types " +
                              Listed(types) + " (" + std::to_string(counts.closed) + " closed, " +
                              std::to_string(counts.otherType) + " of other types left out)";
    if (counts.unreadable > 0) {
        report.warnings.push_back(Counted(static_cast<std::size_t>(counts.unreadable), "airport") +
                                  " without ident or readable position left out");
    }
    if (!options.navaids.empty()) {
        std::string navaids;
        int read = 0;
        int others = 0;
        if (!ReadSourceText(options.navaids, &navaids, &report)) {
            return report;
        }
        if (!NavaidWaypoints(navaids, &offered, &read, &others, &why)) {
            report.ok = false;
            report.error = options.navaids + ": " + why;
            return report;
        }
        for (std::size_t i = airports; i < offered.size(); ++i) {
            offered[i].file = options.navaids;
        }
        report.summaries.push_back(options.navaids + ": " + std::to_string(read) +
                                   " navaids read, " + std::to_string(offered.size() - airports) +
                                   " radio beacons (" + std::to_string(others) +
                                   " of other types or without position left out)");
    }
    WriteWaypoints(offered, options, readSummary, &report);
    return report;
}
