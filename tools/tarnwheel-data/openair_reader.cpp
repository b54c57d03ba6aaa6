/*
 * Reads OpenAir text into airspaces, one record a line. ReadOpenAir splits each line into record
 * and value: AC starts an airspace, and the records after it fill the last one in the list. Points
 * come from DP directly and from DA, DB and DC through ArcAround, around the centre that a V
 * record has left in the Builder, so the order of the lines matters. A point, centre or arc that
 * cannot be read becomes a problem with its line number, and the reading goes on. A last pass
 * drops repeated points.
 */
#include "openair_reader.h"

#include "openair_holding.h"
#include "text_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

void SkipSpaces(const std::string& text, std::size_t* at) {
    while (*at < text.size() && std::isspace(static_cast<unsigned char>(text[*at]))) {
        ++*at;
    }
}

// DD:MM:SS, DD:MM.mmm or DD:MM:SS.s, then a hemisphere letter. Seconds
// written 60 (rounded up by the file's maker) carry into the next minute.
bool ParseAngle(const std::string& text, std::size_t* at, char positive, char negative,
                double limit, double* degrees, std::string* why) {
    SkipSpaces(text, at);
    // Parts not written stay 0, so 47:12.5 is 47 degrees and 12.5 minutes.
    double parts[3] = {0.0, 0.0, 0.0};
    int count = 0;
    while (count < 3) {
        const char* begin = text.c_str() + *at;
        // strtod alone would also take a sign, leading blanks or "inf". The end of the text fails
        // here too.
        if (!std::isdigit(static_cast<unsigned char>(*begin))) {
            return false;
        }
        char* end = nullptr;
        parts[count] = std::strtod(begin, &end);
        ++count;
        *at += static_cast<std::size_t>(end - begin);
        if (*at < text.size() && text[*at] == ':') {
            ++*at;
            continue;
        }
        break;
    }
    SkipSpaces(text, at);
    if (*at >= text.size()) {
        return false;
    }
    const char hemisphere = static_cast<char>(std::toupper(static_cast<unsigned char>(text[*at])));
    if (hemisphere != positive && hemisphere != negative) {
        return false;
    }
    ++*at;
    // Exactly 60 seconds pass, so 47:59:60 gives 47 + 59/60 + 60/3600 = 48 degrees.
    if (parts[1] >= 60.0 || parts[2] > 60.0) {
        return false;
    }
    const double value = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    // Only this failure names its reason; after the others why keeps what the caller put there.
    if (value > limit) {
        *why = std::string(positive == 'N' ? "latitude" : "longitude") + " beyond " +
               (positive == 'N' ? "90" : "180") + " degrees";
        return false;
    }
    *degrees = hemisphere == positive ? value : -value;
    return true;
}

bool ParseNumber(const std::string& text, double* value) {
    return ParseWholeNumber(Trimmed(text), value);
}

// The text before a comment mark.
std::string WithoutComment(const std::string& text) {
    return text.substr(0, text.find('*'));
}

std::vector<std::string> SplitCommas(const std::string& text) {
    // Empty parts count: "5,,90" gives three, so callers can check the number.
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ',') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// A step between arc points short enough that the chords lie within a
// metre of the arc, at most 2 degrees.
double ArcStepDegrees(double metres) {
    // A chord spanning twice the angle h lies r(1 - cos h) inside the arc at its middle; setting
    // that to 1 metre gives h. A radius of 10000 m gives h = 0.81 and a step of 1.62 degrees; 1852
    // m would give a step of 3.77 and is held to 2.
    const double half = std::acos(std::max(-1.0, 1.0 - 1.0 / std::max(metres, 1.0)));
    return std::clamp(2.0 * half * 180.0 / M_PI, 0.1, 2.0);
}

// Points around an arc, none inside it: its two ends, and between them
// points beyond the radius, the chord between two of them touching the
// arc in its middle and those from the ends touching it there. The whole
// circle when the bearings are the same.
std::vector<GeoPoint> ArcAround(GeoPoint centre, double metres, double startBearing,
                                double endBearing, bool clockwise) {
    constexpr double Radians = M_PI / 180.0;
    const double step = ArcStepDegrees(metres);
    // fmod keeps the sign of its first operand, so a negative sweep is brought up by 360. From 350
    // to 10 clockwise, -340 becomes 20; counter-clockwise it is 340.
    double sweep =
        std::fmod(clockwise ? endBearing - startBearing : startBearing - endBearing, 360.0);
    if (sweep < 0.0) {
        sweep += 360.0;
    }
    if (sweep < 1e-9) {
        // Steps of at most step, so chords no farther from the centre.
        return ArcPoints(centre, metres / std::cos(step / 2.0 * Radians), startBearing,
                         startBearing, true, step);
    }
    // The small subtraction keeps rounding from adding a step when the sweep is an exact multiple.
    // A sweep of 20 degrees at step 1.62 takes 13 steps; half is then 0.77 and, for a radius of
    // 10000 m, outside is 10000.9 m.
    const int steps = std::max(1, static_cast<int>(std::ceil(sweep / step - 1e-9)));
    const double half = sweep / (2.0 * steps);
    const double outside = metres / std::cos(half * Radians);
    const double direction = clockwise ? 1.0 : -1.0;
    std::vector<GeoPoint> points{Destination(centre, startBearing, metres)};
    for (int i = 0; i < steps; ++i) {
        points.push_back(
            Destination(centre, startBearing + direction * (2 * i + 1) * half, outside));
    }
    points.push_back(Destination(centre, endBearing, metres));
    return points;
}

// Whether two points lie within about a metre of each other.
bool WithinAMetre(GeoPoint a, GeoPoint b) {
    const PlanePoint offset = ToPlane(LocalPlane{a}, b);
    return offset.x * offset.x + offset.y * offset.y < 1.0;
}

// The state of the records of one airspace: the V variables and the
// outline so far.
struct Builder {
    std::optional<GeoPoint> centre;
    // Set by V D= and kept until the next one or the next AC; a circle ignores it.
    bool clockwise = true;
};

void AppendPoints(std::vector<GeoPoint>* outline, const std::vector<GeoPoint>& points) {
    outline->insert(outline->end(), points.begin(), points.end());
}

} // namespace

bool ParseOpenAirPosition(const std::string& text, GeoPoint* position, std::string* why) {
    std::size_t at = 0;
    GeoPoint result{};
    std::string reason = "not understood";
    const bool read = ParseAngle(text, &at, 'N', 'S', 90.0, &result.latitude, &reason) &&
                      ParseAngle(text, &at, 'E', 'W', 180.0, &result.longitude, &reason);
    SkipSpaces(text, &at);
    // A comment may follow the position.
    if (!read || (at < text.size() && text[at] != '*')) {
        // The reason is optional: DB records pass no place for it. The position is written only on
        // success.
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    }
    *position = result;
    return true;
}

AirspaceLimit ParseOpenAirLimit(const std::string& text) {
    AirspaceLimit limit{Trimmed(WithoutComment(text)), 0.0, false, false};
    const std::string t = Upper(limit.text);
    if (t == "SFC" || t == "GND" || t == "0") {
        limit.readable = true;
        return limit;
    }
    if (t == "UNL" || t == "UNLIM" || t == "UNLTD" || t == "UNLIMITED") {
        limit.feet = UnlimitedFeet;
        limit.readable = true;
        return limit;
    }
    // A flight level, or a number; then words and units in any spacing:
    // 2500ft MSL, 900 m, 1000 AGL, 6500ft STD, FL195 AMSL.
    const bool level = t.rfind("FL", 0) == 0;
    const char* begin = t.c_str() + (level ? 2 : 0);
    while (*begin == ' ') {
        ++begin;
    }
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    // A number must start with a digit, which refuses a minus sign and words such as INF.
    if (end == begin || !std::isfinite(number) ||
        !std::isdigit(static_cast<unsigned char>(*begin))) {
        return limit;
    }
    const std::string rest = std::string(end);
    // FL195 is 195 * 100 = 19500 feet. A level counts as having its unit, so FT or M after it is a
    // word not known.
    double factor = level ? 100.0 : 1.0;
    bool unitSeen = level;
    std::size_t at = 0;
    while (true) {
        SkipSpaces(rest, &at);
        if (at >= rest.size()) {
            break;
        }
        // A character that is no letter gives an empty word, which matches nothing and ends in the
        // refusal below, so the loop cannot stand still. Words need something between them: in
        // 1000FTAGL the letters are one unknown word.
        std::size_t wordEnd = at;
        while (wordEnd < rest.size() && std::isalpha(static_cast<unsigned char>(rest[wordEnd]))) {
            ++wordEnd;
        }
        const std::string word = rest.substr(at, wordEnd - at);
        at = wordEnd;
        if ((word == "FT" || word == "F") && !unitSeen) {
            unitSeen = true;
        } else if (word == "M" && !unitSeen) {
            // 900 M becomes about 2953 feet.
            factor = 1.0 / MetresPerFoot;
            unitSeen = true;
        } else if (word == "MSL" || word == "AMSL" || word == "ALT" || word == "STD") {
            // Above sea level; STD a pressure altitude, read as a flight
            // level is: its feet as they stand.
        } else if (!level && (word == "AGL" || word == "AGND" || word == "ASFC" || word == "GND" ||
                              word == "SFC")) {
            // The feet then count from the ground; the same word after a flight level is refused.
            limit.aboveGround = true;
        } else {
            return limit; // a word not known
        }
    }
    // Set only once every word is known, so a limit refused above keeps 0 feet. Its aboveGround
    // may already be set by then, so readable must be checked first.
    limit.feet = number * factor;
    limit.readable = true;
    return limit;
}

std::vector<Airspace> ReadOpenAir(const std::string& text) {
    InputLines lines;
    lines.AttachText(text, InputContent::Text);
    return ReadOpenAir(lines);
}

std::vector<Airspace> ReadOpenAir(InputLines& lines) {
    std::vector<Airspace> airspaces;
    Builder builder;
    int lineNumber = 0;
    std::string piece;
    OpenAirHolding holding;
    // The check comes before the next line is taken, so it sees the record just read, whichever
    // continue ended it, and runs once more after the last line.
    while (HoldOpenAir(airspaces, &holding, lines) && lines.Next(&piece)) {
        const std::string line = Trimmed(piece);
        // Blank and comment lines count too, so the number in a message is that of the file.
        ++lineNumber;
        if (line.empty() || line[0] == '*') {
            continue;
        }
        std::size_t split = 0;
        while (split < line.size() && !std::isspace(static_cast<unsigned char>(line[split]))) {
            ++split;
        }
        const std::string record = Upper(line.substr(0, split));
        const std::string value = Trimmed(WithoutComment(line.substr(split)));
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (record == "AC") {
            // Must come before the push: it counts the points of the last airspace in the list.
            BeginOpenAirAirspace(airspaces, &holding);
            airspaces.push_back(Airspace{});
            Airspace& airspace = airspaces.back();
            airspace.line = lineNumber;
            airspace.classWord = KeptOpenAirName(Upper(value));
            // The limits start as the surface but unreadable and without text, so one the file
            // never gives can be told from a real SFC.
            airspace.floor = ParseOpenAirLimit("SFC");
            airspace.ceiling = ParseOpenAirLimit("SFC");
            airspace.floor.readable = airspace.ceiling.readable = false;
            airspace.floor.text = airspace.ceiling.text = "";
            // Centre and direction do not carry over into the next airspace.
            builder = Builder{};
            continue;
        }
        if (airspaces.empty()) {
            continue; // records before the first AC belong to no airspace
        }
        Airspace& airspace = airspaces.back();
        if (record == "AN") {
            airspace.name = KeptOpenAirName(value);
        } else if (record == "AY") {
            airspace.typeWord = KeptOpenAirName(Upper(value));
        } else if (record == "AL" || record == "AH") {
            // A limit not understood is named where the import places it.
            (record == "AL" ? airspace.floor : airspace.ceiling) = ParseOpenAirLimit(value);
        } else if (record == "DP") {
            GeoPoint point{};
            std::string why;
            if (ParseOpenAirPosition(value, &point, &why)) {
                airspace.outline.push_back(point);
            } else {
                airspace.problems.push_back(where + "point \"" + value + "\" skipped: " + why);
                // Gaps are counted apart from the problems, since HoldOpenAir may drop a message
                // while the gap remains.
                ++airspace.outlineGaps;
            }
        } else if (record == "V") {
            // V X=centre or V D=+/-, with or without blanks around the "=".
            const std::size_t equals = value.find('=');
            const std::string key =
                equals == std::string::npos ? "" : Upper(Trimmed(value.substr(0, equals)));
            const std::string assigned =
                equals == std::string::npos ? "" : Trimmed(value.substr(equals + 1));
            GeoPoint centre{};
            std::string why;
            if (key == "D") {
                builder.clockwise = assigned.find('-') == std::string::npos;
            } else if (key == "X" && ParseOpenAirPosition(assigned, &centre, &why)) {
                builder.centre = centre;
            } else if (key == "X") {
                // The earlier centre is dropped too, so the arcs that follow are reported instead
                // of drawn around the wrong point.
                builder.centre.reset();
                airspace.problems.push_back(where + "centre \"" + value + "\" skipped: " + why);
            }
        } else if (record == "DA" || record == "DB" || record == "DC") {
            if (!builder.centre) {
                airspace.problems.push_back(where + record + " without a centre (V X=)");
                ++airspace.outlineGaps;
                continue;
            }
            const std::vector<std::string> parts = SplitCommas(value);
            if (record == "DC") {
                double radius = 0.0;
                if (parts.size() == 1 && ParseNumber(parts[0], &radius) && radius > 0.0) {
                    AppendPoints(
                        &airspace.outline,
                        ArcAround(*builder.centre, radius * MetresPerNauticalMile, 0.0, 0.0, true));
                } else {
                    airspace.problems.push_back(where + "circle \"" + value + "\" not understood");
                    ++airspace.outlineGaps;
                }
            } else if (record == "DA") {
                double radius = 0.0;
                double from = 0.0;
                double to = 0.0;
                // Radius in nautical miles, then the two bearings: 5,350,10 is a 20 degree arc at
                // 9260 m when clockwise.
                if (parts.size() == 3 && ParseNumber(parts[0], &radius) &&
                    ParseNumber(parts[1], &from) && ParseNumber(parts[2], &to) && radius > 0.0) {
                    AppendPoints(&airspace.outline,
                                 ArcAround(*builder.centre, radius * MetresPerNauticalMile, from,
                                           to, builder.clockwise));
                } else {
                    airspace.problems.push_back(where + "arc \"" + value + "\" not understood");
                    ++airspace.outlineGaps;
                }
            } else {
                GeoPoint first{};
                GeoPoint last{};
                if (parts.size() == 2 && ParseOpenAirPosition(parts[0], &first) &&
                    ParseOpenAirPosition(parts[1], &last)) {
                    // Only the first point sets the radius; the last gives just a bearing.
                    const double radius = DistanceMetres(*builder.centre, first);
                    std::vector<GeoPoint> arc =
                        ArcAround(*builder.centre, radius, BearingDegrees(*builder.centre, first),
                                  BearingDegrees(*builder.centre, last), builder.clockwise);
                    // The ends are put back as the file writes them. A last point 30 m farther out
                    // than the first would otherwise be missed by 30 m, as the computed end lies
                    // at the first one's radius.
                    arc.front() = first;
                    arc.back() = last;
                    AppendPoints(&airspace.outline, arc);
                } else {
                    airspace.problems.push_back(where + "arc \"" + value + "\" not understood");
                    ++airspace.outlineGaps;
                }
            }
        } else if (record == "DY") {
            airspace.problems.push_back(where + "airways (DY) are not imported");
        }
        // AT, AY, AF, AG, SP, SB and the like carry nothing the program shows.
    }
    // A failed reading gives no airspaces, not those read so far.
    if (lines.Failed()) {
        return {};
    }
    AddOpenAirCounts(airspaces, holding.gate);
    // A point repeated (an arc starting at the point before it, a closing
    // point equal to the first) is no vertex of its own.
    for (Airspace& airspace : airspaces) {
        std::vector<GeoPoint>& outline = airspace.outline;
        std::vector<GeoPoint> distinct;
        for (const GeoPoint& point : outline) {
            // Compared with the last point kept, not the last read, so many tiny steps in one
            // direction still leave a vertex once they add up to a metre.
            if (distinct.empty() || !WithinAMetre(distinct.back(), point)) {
                distinct.push_back(point);
            }
        }
        outline = distinct;
        while (outline.size() > 1 && WithinAMetre(outline.front(), outline.back())) {
            outline.pop_back();
        }
    }
    return airspaces;
}
