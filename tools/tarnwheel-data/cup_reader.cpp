/*
 * Reads the waypoints of a CUP file one line at a time into a CupFile. ReadCup splits each line
 * with SplitCupFields, takes the column order from a header or else the standard one, and fetches
 * each value through FieldAt for the ParseCup functions to turn into degrees, feet and metres. A
 * bad position, or neither name nor code, drops the waypoint; a bad elevation or runway length
 * only leaves that value out. Both are noted in a MessageList that becomes file.refused at the
 * end.
 */
#include "cup_reader.h"

#include "input_quote.h"
#include "message_list.h"
#include "text_fields.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// The name cut to MaxCupNameBytes, at the start of a character.
// Degrees of `degreeDigits` digits, minutes with decimals, a hemisphere.
bool ParseCupAngle(const std::string& text, std::size_t degreeDigits, char positive, char negative,
                   double limit, double* degrees) {
    // With two degree digits "4530.500N" gives 45 + 30.5 / 60 = 45.5083, and with "S" the same
    // value negated.
    const std::string t = Trimmed(text);
    // The least is the degrees, two digits of minutes and the hemisphere: 5 characters for a
    // latitude, 6 for a longitude. This also keeps the indexes below within the text.
    if (t.size() < degreeDigits + 3) {
        return false;
    }
    const char hemisphere = static_cast<char>(std::toupper(static_cast<unsigned char>(t.back())));
    if (hemisphere != positive && hemisphere != negative) {
        return false;
    }
    // The split between degrees and minutes goes by position, so a missing digit must not shift
    // it: "530.500N" fails here because its fourth character is a point.
    for (std::size_t i = 0; i < degreeDigits + 2; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) {
            return false;
        }
    }
    double whole = 0.0;
    double minutes = 0.0;
    if (!ParseWholeNumber(t.substr(0, degreeDigits), &whole) ||
        !ParseWholeNumber(t.substr(degreeDigits, t.size() - degreeDigits - 1), &minutes) ||
        minutes >= 60.0) {
        return false;
    }
    const double value = whole + minutes / 60.0;
    // The limit itself is allowed: "9000.000N" passes and "9000.001N" does not.
    if (value > limit) {
        return false;
    }
    *degrees = hemisphere == positive ? value : -value;
    return true;
}

// A number followed by one of the units; the unit's factor in *factor.
bool ParseWithUnit(const std::string& text, const char* const* units, const double* factors,
                   int unitCount, double* value) {
    // The first unit that ends the text decides, even when no number stands before it, so a unit
    // must come ahead of any other that is its own ending.
    const std::string t = Lower(Trimmed(text));
    for (int i = 0; i < unitCount; ++i) {
        const std::string unit = units[i];
        // Strictly longer, so a unit without a number is refused.
        if (t.size() > unit.size() && t.compare(t.size() - unit.size(), unit.size(), unit) == 0) {
            double number = 0.0;
            if (!ParseWholeNumber(Trimmed(t.substr(0, t.size() - unit.size())), &number)) {
                return false;
            }
            *value = number * factors[i];
            return true;
        }
    }
    return false;
}

// The columns of a CUP file, in the standard order of a file without a
// header; the header's names place them in any order.
constexpr const char* ColumnNames[] = {"name", "code",  "country",  "lat",   "lon",
                                       "elev", "style", "rwdir",    "rwlen", "rwwidth",
                                       "freq", "desc",  "userdata", "pics"};
// Must agree with the length of ColumnNames and with the initial values in Columns.
constexpr int ColumnCount = 14;

// These values index both ColumnNames and Columns::at, so their order must stay that of the names.
// The columns after rwlen are not read and have no value here.
enum Column { Name, Code, Country, Lat, Lon, Elev, Style, RwDir, RwLen };

struct Columns {
    // The place in the file of each known column, -1 when the header lacks it. The initial values
    // are the standard order, used as they are when there is no header.
    int at[ColumnCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
};

int ColumnOf(const std::string& field) {
    const std::string name = Lower(Trimmed(field));
    for (int k = 0; k < ColumnCount; ++k) {
        if (name == ColumnNames[k]) {
            return k;
        }
    }
    return -1;
}

// A header names its columns: it begins with a column's name, or names
// both lat and lon somewhere.
bool IsHeader(const std::vector<std::string>& fields) {
    bool lat = false;
    bool lon = false;
    for (const std::string& field : fields) {
        lat = lat || ColumnOf(field) == Lat;
        lon = lon || ColumnOf(field) == Lon;
    }
    // fields[0] exists even for an empty line, because SplitCupFields starts with one field.
    return ColumnOf(fields[0]) >= 0 || (lat && lon);
}

Columns ColumnsOf(const std::vector<std::string>& header) {
    Columns columns;
    // Clears the standard order: a column the header does not name must read as absent, not from
    // its usual place.
    for (int& at : columns.at) {
        at = -1;
    }
    for (std::size_t i = 0; i < header.size(); ++i) {
        const int k = ColumnOf(header[i]);
        // The first of two columns with the same name counts.
        if (k >= 0 && columns.at[k] < 0) {
            columns.at[k] = static_cast<int>(i);
        }
    }
    return columns;
}

// A column the header lacks and a row that ends early both give an empty field, which the
// elevation and length parsers accept as no value and the position parsers refuse.
std::string FieldAt(const std::vector<std::string>& fields, int column) {
    return column >= 0 && column < static_cast<int>(fields.size())
               ? Trimmed(fields[static_cast<std::size_t>(column)])
               : std::string();
}

bool IsTasksMarker(const std::string& line) {
    return Lower(Trimmed(line)).rfind("-----related tasks-----", 0) == 0;
}

} // namespace

// Splits at the commas outside quotes: "Alp, ""A""",X gives the two fields Alp, "A" and X. The
// result has at least one field, and a comma at the end adds an empty one. Blanks are kept, so
// callers trim.
std::vector<std::string> SplitCupFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                // Steps over the second quote of the pair, which would otherwise end the quoted
                // part.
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

// Clears *feet first, so a refused text leaves no earlier value behind. Blank text is true with no
// value; false means that something stood there and could not be read.
bool ParseCupElevation(const std::string& text, std::optional<double>* feet) {
    feet->reset();
    if (Trimmed(text).empty()) {
        return true;
    }
    static const char* const units[] = {"ft", "m"};
    // In the order of units, as factors to feet: "300m" gives 300 / 0.3048, about 984 ft.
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
    static const char* const units[] = {"nm", "ml", "ft", "m"};
    // In the order of units, as factors to metres: "0.5nm" gives 0.5 * 1852 = 926 m.
    static const double factors[] = {MetresPerNauticalMile, MetresPerStatuteMile, MetresPerFoot,
                                     1.0};
    double value = 0.0;
    if (!ParseWithUnit(text, units, factors, 4, &value)) {
        return false;
    }
    *metres = value;
    return true;
}

CupFile ReadCup(const std::string& text) {
    InputLines lines;
    lines.AttachText(text, InputContent::Text);
    return ReadCup(lines);
}

CupFile ReadCup(InputLines& lines) {
    CupFile file;
    MessageList refused;
    Columns columns;
    bool first = true;
    std::string line;
    while (lines.Next(&line)) {
        const int lineNumber = lines.LineNumber();
        // What follows the marker describes tasks, not waypoints. This is a regular end, so the
        // lines are not stopped with a reason.
        if (IsTasksMarker(line)) {
            break;
        }
        if (Trimmed(line).empty()) {
            continue;
        }
        const std::vector<std::string> fields = SplitCupFields(line);
        if (first) {
            // Cleared whether or not the line is a header, so only the first line that is not
            // blank can be one.
            first = false;
            if (IsHeader(fields)) {
                columns = ColumnsOf(fields);
                continue;
            }
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        CupWaypoint point{};
        point.line = lineNumber;
        point.name = CutAtCharacter(FieldAt(fields, columns.at[Name]), MaxCupNameBytes);
        point.code = CutAtCharacter(FieldAt(fields, columns.at[Code]), MaxCupNameBytes);
        const std::string label = QuoteInput(point.name.empty() ? point.code : point.name);
        // The only fields a waypoint cannot do without besides a name or code. Tested before
        // those, so a row lacking both gets one message, not two.
        if (!ParseCupLatitude(FieldAt(fields, columns.at[Lat]), &point.position.latitude) ||
            !ParseCupLongitude(FieldAt(fields, columns.at[Lon]), &point.position.longitude)) {
            refused.Add(where + label + " has no readable position (latitude " +
                        QuoteInput(FieldAt(fields, columns.at[Lat])) + ", longitude " +
                        QuoteInput(FieldAt(fields, columns.at[Lon])) + ")");
            continue;
        }
        // The parser has already cleared the value, so the waypoint goes on without an elevation.
        if (!ParseCupElevation(FieldAt(fields, columns.at[Elev]), &point.elevationFeet)) {
            refused.Add(where + label + ": elevation " +
                        QuoteInput(FieldAt(fields, columns.at[Elev])) +
                        " is not a number with m or ft; taken as none");
        }
        double style = 0.0;
        // A style beyond what an int holds is no style (and its conversion
        // would be undefined): it stays 0, as an empty field does.
        if (ParseWholeNumber(FieldAt(fields, columns.at[Style]), &style) && style > -2147483649.0 &&
            style < 2147483648.0) {
            // The cast drops the fraction, which is why the bounds lie one beyond the range of an
            // int: 2147483647.5 still fits.
            point.style = static_cast<int>(style);
        }
        double direction = 0.0;
        if (ParseWholeNumber(FieldAt(fields, columns.at[RwDir]), &direction)) {
            point.runwayDirection = direction;
        }
        if (!ParseCupLength(FieldAt(fields, columns.at[RwLen]), &point.runwayMetres)) {
            refused.Add(where + label + ": runway length " +
                        QuoteInput(FieldAt(fields, columns.at[RwLen])) +
                        " is not a number with m, ft, nm or ml; taken as none");
        }
        if (point.name.empty() && point.code.empty()) {
            refused.Add(where + "a waypoint without name or code");
            continue;
        }
        // Tested after every reason to drop the row, so a file with exactly MaxCupWaypoints usable
        // waypoints passes. Those already read stay in file when one more stops the reading.
        if (file.waypoints.size() == MaxCupWaypoints) {
            lines.Stop("more than " + std::to_string(MaxCupWaypoints) +
                       " waypoints, more than one import takes; cut it to the region you fly");
            break;
        }
        file.waypoints.push_back(point);
    }
    // Taken after the loop, because MessageList rewrites its count lines as messages come in.
    file.refused = refused.Lines();
    return file;
}
