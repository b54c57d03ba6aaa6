/*
 * Fills a RunwayTable from CSV records and finds its runways again by area. Each usable record
 * becomes one entry of runways, and its index goes into byAirport and into byCell, a grid of
 * tenth-degree cells keyed by the runway's middle. RunwaysAround computes its keys with the same
 * row and column functions, so storing and searching must change together.
 */
#include "runway_table.h"

#include "csv_table.h"
#include "text_fields.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells of a tenth of a degree each way.
constexpr double CellDegrees = 0.1;

// Columns run from 0 to 3599, so a factor of 4000 gives each cell its own key: row 1400, column
// 1900 is 5601900.
long long CellKey(long long row, long long column) {
    return row * 4000 + column;
}

long long RowOf(double latitude) {
    return static_cast<long long>(std::floor((latitude + 90.0) / CellDegrees));
}

// Wraps into 0 to 3599, so that 180 and -180 share column 0. The second addition is for negative
// remainders: -180.05 floors to -1 and becomes 3599.
long long ColumnOf(double longitude) {
    const long long columns = static_cast<long long>(360.0 / CellDegrees + 0.5);
    const long long column = static_cast<long long>(std::floor((longitude + 180.0) / CellDegrees));
    return ((column % columns) + columns) % columns;
}

} // namespace

bool ReadRunwayTable(InputLines& lines, RunwayTable* table, std::string* error) {
    // The visitor below reads the fields by their place in this list, f[2] being "closed", so the
    // order here and the indices there go together.
    const std::vector<std::string> columns = {
        "airport_ident",    "length_ft", "closed",          "le_ident",        "le_latitude_deg",
        "le_longitude_deg", "he_ident",  "he_latitude_deg", "he_longitude_deg"};
    const auto visit = [&](const CsvRecord& record) {
        const std::vector<std::string>& f = record.fields;
        ++table->read;
        if (f[2] == "1" || Lower(f[2]) == "true") {
            ++table->closed;
            return true;
        }
        SurveyedRunway runway{};
        if (!CsvPosition(f[4], f[5], &runway.end[0]) || !CsvPosition(f[7], f[8], &runway.end[1])) {
            ++table->unsurveyed;
            return true;
        }
        const double metres = DistanceMetres(runway.end[0], runway.end[1]);
        // Thresholds less than a metre apart give no usable direction, so the record counts as
        // unsurveyed.
        if (metres < 1.0) {
            ++table->unsurveyed;
            return true;
        }
        if (table->runways.size() == MaxSurveyedRunways) {
            lines.Stop("more than " + std::to_string(MaxSurveyedRunways) +
                       " surveyed runways, more than one import takes; cut it to the region "
                       "you fly");
            return false;
        }
        runway.airport = f[0];
        runway.name = f[3] + "/" + f[6];
        if (!CsvNumber(f[1], &runway.lengthFeet) || runway.lengthFeet <= 0.0) {
            runway.lengthFeet = metres / MetresPerFoot;
        }
        runway.heading = BearingDegrees(runway.end[0], runway.end[1]);
        runway.middle = Destination(runway.end[0], runway.heading, metres / 2.0);
        // Both maps hold indices, which stay good when the vector grows; reordering runways later
        // would break them.
        const int index = static_cast<int>(table->runways.size());
        table->runways.push_back(runway);
        table->byAirport[runway.airport].push_back(index);
        table->byCell[CellKey(RowOf(runway.middle.latitude), ColumnOf(runway.middle.longitude))]
            .push_back(index);
        return true;
    };
    return ReadCsvTable(lines, columns, visit, error);
}

bool ReadRunwayTable(const std::string& text, RunwayTable* table, std::string* error) {
    InputLines lines;
    lines.AttachText(text, InputContent::Text);
    if (!ReadRunwayTable(lines, table, error)) {
        return false;
    }
    // Stopped lines are reported through the reader, not the return value above, so they need this
    // check of their own.
    if (lines.Failed()) {
        *error = lines.Error();
        return false;
    }
    return true;
}

std::vector<int> RunwaysAround(const RunwayTable& table, GeoPoint point, double metres) {
    std::vector<int> found;
    // Degrees of latitude and of longitude the distance spans, with room.
    const double latitudeSpan = metres / 110000.0 + CellDegrees;
    // Taking at most 89 degrees keeps the cosine off zero at the poles. At latitude 60, 5000 m
    // spans 0.09 + 0.1 degrees, hence two columns to either side.
    const double cosine = std::cos(std::min(89.0, std::fabs(point.latitude)) * M_PI / 180.0);
    const double longitudeSpan = std::min(180.0, metres / (110000.0 * cosine) + CellDegrees);
    const long long firstRow = RowOf(std::max(-90.0, point.latitude - latitudeSpan));
    const long long lastRow = RowOf(std::min(90.0, point.latitude + latitudeSpan));
    const long long columnSteps = static_cast<long long>(std::ceil(longitudeSpan / CellDegrees));
    const long long centreColumn = ColumnOf(point.longitude);
    const long long columns = static_cast<long long>(360.0 / CellDegrees + 0.5);
    // Every column once when the span goes round the earth.
    const bool allColumns = 2 * columnSteps + 1 >= columns;
    // Without this case a span of 180 degrees would take 3601 steps over 3600 columns and return
    // the runways of one cell twice.
    const long long firstStep = allColumns ? 0 : -columnSteps;
    const long long lastStep = allColumns ? columns - 1 : columnSteps;
    for (long long row = firstRow; row <= lastRow; ++row) {
        for (long long step = firstStep; step <= lastStep; ++step) {
            const long long column = ((centreColumn + step) % columns + columns) % columns;
            const auto cell = table.byCell.find(CellKey(row, column));
            if (cell != table.byCell.end()) {
                found.insert(found.end(), cell->second.begin(), cell->second.end());
            }
        }
    }
    return found;
}
