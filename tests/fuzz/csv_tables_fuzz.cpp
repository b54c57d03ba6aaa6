// OurAirports' tables on any bytes, read line by line as airports.csv,
// runways.csv and navaids.csv: every field kept holds at most 64 bytes of
// UTF-8, every waypoint and runway kept lies on the earth with a length,
// the tables hold no more than an import takes, and every message about a
// row left out holds no raw control byte.
#include "airport_import.h"
#include "csv_table.h"
#include "input_quote.h"
#include "runway_table.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool OnEarth(GeoPoint point) {
    return std::fabs(point.latitude) <= 90.0 && std::fabs(point.longitude) <= 180.0;
}

// What the input gave a message is quoted, escaped: no raw control byte
// is left for the printing to catch.
void CheckMessages(const MessageList& messages) {
    for (const std::string& message : messages.Lines()) {
        for (const char c : message) {
            Check(!((c >= 0 && c < 0x20) || c == 0x7F));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    {
        // The table itself, on the columns airports.csv is read by.
        InputLines lines;
        lines.AttachText(bytes, InputContent::Text);
        const std::vector<std::string> columns = {"ident", "type", "latitude_deg"};
        int last = 0;
        ReadCsvTable(
            lines, columns,
            [&](const CsvRecord& record) {
                Check(record.fields.size() == columns.size() && record.line > last);
                last = record.line;
                for (const std::string& field : record.fields) {
                    Check(field.size() <= MaxCsvFieldBytes);
                    Check(QuoteInput(field) == PrintableLine(QuoteInput(field)));
                }
                return true;
            },
            &error);
    }
    RunwayTable runways;
    {
        InputLines lines;
        lines.AttachText(bytes, InputContent::Text);
        ReadRunwayTable(lines, &runways, &error);
        Check(runways.runways.size() <= MaxSurveyedRunways);
        for (const SurveyedRunway& runway : runways.runways) {
            Check(OnEarth(runway.end[0]) && OnEarth(runway.end[1]) && OnEarth(runway.middle));
            Check(std::isfinite(runway.lengthFeet) && runway.lengthFeet > 0.0);
            Check(runway.airport.size() <= MaxCsvFieldBytes);
        }
    }
    std::vector<ImportedWaypoint> waypoints;
    MessageList left;
    {
        InputLines lines;
        lines.AttachText(bytes, InputContent::Text);
        AirportCounts counts;
        AirportWaypoints(lines, "airports.csv", {"small_airport", "heliport", "closed"}, runways,
                         &waypoints, &counts, &left, &error);
        // Each row read is counted once, but the one a full table stops at.
        Check(lines.Failed() || counts.closed + counts.otherType + counts.unreadable +
                                        static_cast<int>(waypoints.size()) ==
                                    counts.read);
    }
    {
        InputLines lines;
        lines.AttachText(bytes, InputContent::Text);
        int read = 0;
        int others = 0;
        NavaidWaypoints(lines, "navaids.csv", &waypoints, &read, &others, &left, &error);
    }
    Check(waypoints.size() <= MaxTableWaypoints);
    for (const ImportedWaypoint& waypoint : waypoints) {
        Check(OnEarth(waypoint.position) && !waypoint.given.empty());
        Check(waypoint.given.size() <= MaxCsvFieldBytes);
    }
    CheckMessages(left);
    return 0;
}
