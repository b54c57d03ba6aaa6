/*
 * Splits a zone line at its spaces, reads the pairs behind the fixed fields as an outline, and
 * rebuilds the line with those pairs rotated to start at the vertex nearest the flight. The
 * outline and the rebuilt line come from the same split, so vertex i stands at field
 * FixedZoneFields + 2 * i and the one after it. Airspace ids are made separately, in one pass that
 * counts repeated names.
 */
#include "zone_sources.h"

#include "text_fields.h"

#include <cstdlib>
#include <map>

namespace {

constexpr std::size_t FixedZoneFields = 7;

std::vector<std::string> SpaceFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    // Runs once more at line.size(), so a trailing space gives a last empty field, as two adjacent
    // spaces give one between them.
    while (at <= line.size()) {
        const std::size_t space = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    return fields;
}

bool OutlineOfFields(const std::vector<std::string>& fields, std::vector<GeoPoint>* outline) {
    outline->clear();
    if (fields.size() < FixedZoneFields + 2 || (fields.size() - FixedZoneFields) % 2 != 0) {
        return false;
    }
    for (std::size_t k = FixedZoneFields; k < fields.size(); k += 2) {
        GeoPoint point{};
        if (!ParseWholeNumber(fields[k], &point.latitude) ||
            !ParseWholeNumber(fields[k + 1], &point.longitude)) {
            // The points read so far stay in outline, so a caller must go by the result.
            return false;
        }
        outline->push_back(point);
    }
    return true;
}

} // namespace

bool ZoneLineOutline(const std::string& line, std::vector<GeoPoint>* outline) {
    return OutlineOfFields(SpaceFields(line), outline);
}

bool TurnZoneLine(const std::string& line, const FlightDistance& distance,
                  std::vector<GeoPoint>* outline, std::string* turned) {
    const std::vector<std::string> fields = SpaceFields(line);
    if (!OutlineOfFields(fields, outline)) {
        return false;
    }
    if (!distance) {
        *turned = line;
        return true;
    }
    const std::size_t nearest = NearestVertex(*outline, distance);
    *turned = fields[0];
    for (std::size_t k = 1; k < FixedZoneFields; ++k) {
        *turned += " " + fields[k];
    }
    for (std::size_t i = 0; i < outline->size(); ++i) {
        // With 4 vertices and nearest 3, the pairs are copied from fields 13, 7, 9 and 11 onward.
        const std::size_t k = FixedZoneFields + 2 * ((nearest + i) % outline->size());
        *turned += " " + fields[k] + " " + fields[k + 1];
    }
    return true;
}

std::string ZoneLineFromNearest(const std::string& line, const FlightDistance& distance) {
    std::vector<GeoPoint> outline;
    std::string turned;
    if (!distance || !TurnZoneLine(line, distance, &outline, &turned)) {
        return line;
    }
    return turned;
}

std::vector<std::string> AirspaceIds(const std::vector<Airspace>& airspaces) {
    std::vector<std::string> ids;
    std::map<std::string, int> seen;
    for (const Airspace& airspace : airspaces) {
        std::string id =
            airspace.name.empty() ? "ZONE" + std::to_string(airspace.line) : airspace.name;
        // Done before counting, so names that differ only in tab or space share a count.
        for (char& c : id) {
            if (c == '\t' || c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        const int count = ++seen[id];
        ids.push_back(count == 1 ? id : id + "#" + std::to_string(count));
    }
    return ids;
}
