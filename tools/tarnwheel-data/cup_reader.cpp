#include "cup_reader.h"

#include "text_fields.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// A whole decimal number, nothing before or after it.
bool ParseNumber(const std::string& text, double* value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(*value);
}

// Degrees of `degreeDigits` digits, minutes with decimals, a hemisphere.
bool ParseCupAngle(const std::string& text, std::size_t degreeDigits, char positive, char negative,
                   double limit, double* degrees) {
    const std::string t = Trimmed(text);
    if (t.size() < degreeDigits + 3) {
        return false;
    }
    const char hemisphere = static_cast<char>(std::toupper(static_cast<unsigned char>(t.back())));
    if (hemisphere != positive && hemisphere != negative) {
        return false;
    }
    for (std::size_t i = 0; i < degreeDigits + 2; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) {
            return false;
        }
    }
    double whole = 0.0;
    double minutes = 0.0;
    if (!ParseNumber(t.substr(0, degreeDigits), &whole) ||
        !ParseNumber(t.substr(degreeDigits, t.size() - degreeDigits - 1), &minutes) ||
        minutes >= 60.0) {
        return false;
    }
    const double value = whole + minutes / 60.0;
    if (value > limit) {
        return false;
    }
    *degrees = hemisphere == positive ? value : -value;
    return true;
}

// A number followed by one of the units; the unit's factor in *factor.
bool ParseWithUnit(const std::string& text, const char* const* units, const double* factors,
                   int unitCount, double* value) {
    const std::string t = Lower(Trimmed(text));
    for (int i = 0; i < unitCount; ++i) {
        const std::string unit = units[i];
        if (t.size() > unit.size() && t.compare(t.size() - unit.size(), unit.size(), unit) == 0) {
            double number = 0.0;
            if (!ParseNumber(Trimmed(t.substr(0, t.size() - unit.size())), &number)) {
                return false;
            }
            *value = number * factors[i];
            return true;
        }
    }
    return false;
}

// Column positions, from the header or the standard order.
struct Columns {
    int name = 0, code = 1, lat = 3, lon = 4, elev = 5, style = 6, rwdir = 7, rwlen = 8;
};

Columns ColumnsOf(const std::vector<std::string>& header) {
    Columns columns;
    int* const slots[] = {&columns.name, &columns.code,  &columns.lat,   &columns.lon,
                          &columns.elev, &columns.style, &columns.rwdir, &columns.rwlen};
    const char* const names[] = {"name", "code", "lat", "lon", "elev", "style", "rwdir", "rwlen"};
    for (int k = 0; k < 8; ++k) {
        *slots[k] = -1;
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (Lower(Trimmed(header[i])) == names[k]) {
                *slots[k] = static_cast<int>(i);
            }
        }
    }
    return columns;
}

std::string FieldAt(const std::vector<std::string>& fields, int column) {
    return column >= 0 && column < static_cast<int>(fields.size())
               ? Trimmed(fields[static_cast<std::size_t>(column)])
               : std::string();
}

bool IsTasksMarker(const std::string& line) {
    return Lower(Trimmed(line)).rfind("-----related tasks-----", 0) == 0;
}

} // namespace

std::vector<std::string> SplitCupFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool ParseCupLatitude(const std::string& text, double* degrees) {
    return ParseCupAngle(text, 2, 'N', 'S', 90.0, degrees);
}

bool ParseCupLongitude(const std::string& text, double* degrees) {
    return ParseCupAngle(text, 3, 'E', 'W', 180.0, degrees);
}

bool ParseCupElevation(const std::string& text, std::optional<double>* feet) {
    feet->reset();
    if (Trimmed(text).empty()) {
        return true;
    }
    static const char* const units[] = {"ft", "m"};
    static const double factors[] = {1.0, 1.0 / MetresPerFoot};
    double value = 0.0;
    if (!ParseWithUnit(text, units, factors, 2, &value)) {
        return false;
    }
    *feet = value;
    return true;
}

bool ParseCupLength(const std::string& text, std::optional<double>* metres) {
    metres->reset();
    if (Trimmed(text).empty()) {
        return true;
    }
    // "nm" and "ml" before "m", which ends both.
    static const char* const units[] = {"nm", "ml", "m"};
    static const double factors[] = {MetresPerNauticalMile, MetresPerStatuteMile, 1.0};
    double value = 0.0;
    if (!ParseWithUnit(text, units, factors, 3, &value)) {
        return false;
    }
    *metres = value;
    return true;
}

CupFile ReadCup(const std::string& text) {
    CupFile file;
    Columns columns;
    bool first = true;
    int lineNumber = 0;
    // A UTF-8 byte-order mark is no part of the header.
    for (std::string line : LinesOf(WithoutByteOrderMark(text))) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (IsTasksMarker(line)) {
            break;
        }
        if (Trimmed(line).empty()) {
            continue;
        }
        const std::vector<std::string> fields = SplitCupFields(line);
        if (first) {
            first = false;
            if (Lower(FieldAt(fields, 0)) == "name") {
                columns = ColumnsOf(fields);
                continue;
            }
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        CupWaypoint point{};
        point.line = lineNumber;
        point.name = FieldAt(fields, columns.name);
        point.code = FieldAt(fields, columns.code);
        const std::string label = point.name.empty() ? point.code : point.name;
        if (!ParseCupLatitude(FieldAt(fields, columns.lat), &point.position.latitude) ||
            !ParseCupLongitude(FieldAt(fields, columns.lon), &point.position.longitude)) {
            file.refused.push_back(where + "\"" + label + "\" has no readable position");
            continue;
        }
        if (!ParseCupElevation(FieldAt(fields, columns.elev), &point.elevationFeet)) {
            file.refused.push_back(where + "\"" + label + "\": elevation \"" +
                                   FieldAt(fields, columns.elev) +
                                   "\" is not a number with m or ft; taken as none");
        }
        double style = 0.0;
        // A style beyond what an int holds is no style (and its conversion
        // would be undefined): it stays 0, as an empty field does.
        if (ParseNumber(FieldAt(fields, columns.style), &style) && style > -2147483649.0 &&
            style < 2147483648.0) {
            point.style = static_cast<int>(style);
        }
        double direction = 0.0;
        if (ParseNumber(FieldAt(fields, columns.rwdir), &direction)) {
            point.runwayDirection = direction;
        }
        if (!ParseCupLength(FieldAt(fields, columns.rwlen), &point.runwayMetres)) {
            file.refused.push_back(where + "\"" + label + "\": runway length \"" +
                                   FieldAt(fields, columns.rwlen) +
                                   "\" is not a number with m, nm or ml; taken as none");
        }
        if (point.name.empty() && point.code.empty()) {
            file.refused.push_back(where + "a waypoint without name or code");
            continue;
        }
        file.waypoints.push_back(point);
    }
    return file;
}
