/*
 * Turns the text of a recording and of a logbook into events, and converts between dates and day
 * numbers. Each line is searched for "$", the sentence after it must pass its checksum, and its
 * comma-separated fields then become a position or a date. A sentence that fails a check is
 * dropped without an error, so reading goes on with the next one. BuildFlights runs such events
 * through FlightWalk twice, first to settle the base day and then to collect dated flights.
 */
#include "flight_record.h"

#include "flight_walk.h"
#include "text_fields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

inline constexpr int SecondsPerDay = 86400;

// Empty fields are kept, so an index equals the field's place in the sentence: "GPGGA,,4" gives
// "GPGGA", "" and "4". The result has at least one field, which lets callers read f[0] unchecked.
std::vector<std::string> SplitFields(const std::string& sentence) {
    std::vector<std::string> fields(1);
    for (const char c : sentence) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Returns -1 for anything but a hex digit, which the caller must test before combining two digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The body between "$" and "*" when the two hex digits after "*" match it.
// A body holds no "$": the search ends at the next one, so a line is walked
// once however many it holds.
bool IntactBody(const std::string& line, std::size_t dollar, std::string* body) {
    const std::size_t star = line.find_first_of("*$", dollar + 1);
    // Both checksum digits must be present: in "$AB*0" the star is at 3 and the size is 5, so 3 +
    // 2 reaches the end and the sentence is refused.
    if (star == std::string::npos || line[star] != '*' || star + 2 >= line.size()) {
        return false;
    }
    int sum = 0;
    for (std::size_t i = dollar + 1; i < star; ++i) {
        // The checksum is the XOR of the body's bytes: "AB" gives 0x41 ^ 0x42 = 0x03, so "$AB*03"
        // passes. The cast keeps bytes above 127 from being sign-extended, which would push the
        // sum outside 0 to 255.
        sum ^= static_cast<unsigned char>(line[i]);
    }
    const int high = HexValue(line[star + 1]);
    const int low = HexValue(line[star + 2]);
    if (high < 0 || low < 0 || high * 16 + low != sum) {
        return false;
    }
    *body = line.substr(dollar + 1, star - dollar - 1);
    return true;
}

// Looks only at the given stretch; what follows it is left to the caller. Text too short for the
// stretch is refused, so later substr and atoi calls work on real digits.
bool AllDigits(const std::string& text, std::size_t from, std::size_t count) {
    if (text.size() < from + count) {
        return false;
    }
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// hhmmss or hhmmss.ss: seconds since midnight (fractions dropped).
bool ParseTime(const std::string& text, int* seconds) {
    if (!AllDigits(text, 0, 6)) {
        return false;
    }
    const int h = std::atoi(text.substr(0, 2).c_str());
    const int m = std::atoi(text.substr(2, 2).c_str());
    const int s = std::atoi(text.substr(4, 2).c_str());
    // Second 60 is let in for leap seconds and then counted as 59, so "235960" gives 86399 and the
    // result stays below a full day.
    if (h > 23 || m > 59 || s > 60) {
        return false;
    }
    *seconds = h * 3600 + m * 60 + std::min(s, 59);
    return true;
}

// ddmm.mmm (or dddmm.mmm) with its hemisphere letter.
bool ParseAngle(const std::string& text, const std::string& hemisphere, int degreeDigits,
                char negative, double limit, double* degrees) {
    // The digits required are the degrees and the two whole digits of the minutes, so the number
    // parsed next cannot start with a sign or a space.
    if (!AllDigits(text, 0, static_cast<std::size_t>(degreeDigits) + 2) || hemisphere.size() != 1) {
        return false;
    }
    char* end = nullptr;
    // Minutes start right after the degree digits: "4807.038" with two of them gives 48 + 7.038 /
    // 60 = 48.1173. Text left over after the number refuses the whole angle.
    const double minutes = std::strtod(text.c_str() + degreeDigits, &end);
    if (*end != '\0' || minutes >= 60.0) {
        return false;
    }
    const double value = std::atoi(text.substr(0, degreeDigits).c_str()) + minutes / 60.0;
    if (value > limit) {
        return false;
    }
    *degrees = hemisphere[0] == negative ? -value : value;
    return true;
}

// timegm reads the parts as UTC, whatever the local time zone. The result is a midnight, so the
// division leaves no remainder: 2 January 1970 gives 1.
long long DayOf(int year, int month, int day) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    return static_cast<long long>(timegm(&parts)) / SecondsPerDay;
}

void ReadSentence(const std::string& body, std::vector<NmeaEvent>* events) {
    const std::vector<std::string> f = SplitFields(body);
    // An address is two characters of talker and three of type, as in "GPGGA"; only the type is
    // compared below.
    if (f[0].size() != 5) {
        return;
    }
    const std::string type = f[0].substr(2);
    NmeaEvent event{};
    if (type == "GGA" && f.size() >= 10) {
        FlightFix& fix = event.fix;
        double altitude = 0.0;
        // Time, both angles and a quality above 0 are all needed, and one bad field drops the fix.
        if (!ParseTime(f[1], &fix.timeOfDay) ||
            !ParseAngle(f[2], f[3], 2, 'S', 90.0, &fix.latitude) ||
            !ParseAngle(f[4], f[5], 3, 'W', 180.0, &fix.longitude) ||
            std::atoi(f[6].c_str()) <= 0) {
            return;
        }
        // A missing or unreadable altitude does not cost the position; the optional then stays
        // empty.
        if (ParseWholeNumber(f[9], &altitude)) {
            fix.altitudeMetres = altitude;
        }
        events->push_back(event);
    } else if (type == "RMC" && f.size() >= 10) {
        // Only a valid fix vouches for its date: a receiver without one may
        // send a date it has not yet learnt.
        if (!ParseTime(f[1], &event.fix.timeOfDay) || f[2] != "A" || !AllDigits(f[9], 0, 6) ||
            f[9].size() != 6) {
            return;
        }
        // The date field is ddmmyy with the century fixed at 2000: "050724" is 5 July 2024.
        const int day = std::atoi(f[9].substr(0, 2).c_str());
        const int month = std::atoi(f[9].substr(2, 2).c_str());
        const int year = 2000 + std::atoi(f[9].substr(4, 2).c_str());
        if (day < 1 || day > 31 || month < 1 || month > 12) {
            return;
        }
        event.isDate = true;
        event.day = DayOf(year, month, day);
        events->push_back(event);
    }
}

} // namespace

std::vector<NmeaEvent> ReadNmeaEvents(const std::string& text) {
    InputLines lines;
    lines.AttachText(text, InputContent::Recording);
    return ReadNmeaEvents(lines);
}

// Gathers the events of all lines in memory; the export uses ReadNmeaLine directly to avoid that.
std::vector<NmeaEvent> ReadNmeaEvents(InputLines& lines) {
    std::vector<NmeaEvent> events;
    std::vector<NmeaEvent> line;
    while (ReadNmeaLine(lines, &line)) {
        events.insert(events.end(), line.begin(), line.end());
    }
    return events;
}

// True means that a line was read, even if it gave no event, so callers must loop on the result
// and not on the size of *events.
bool ReadNmeaLine(InputLines& lines, std::vector<NmeaEvent>* events) {
    events->clear();
    std::string line;
    if (!lines.Next(&line)) {
        return false;
    }
    // The search resumes one character after each "$", not after the sentence, so a whole sentence
    // that follows a cut-off one on the same line is still found.
    for (std::size_t dollar = line.find('$'); dollar != std::string::npos;
         dollar = line.find('$', dollar + 1)) {
        std::string body;
        if (IntactBody(line, dollar, &body)) {
            ReadSentence(body, events);
        }
    }
    return true;
}

std::vector<LogbookEvent> ReadLogbook(const std::string& text) {
    InputLines lines;
    lines.AttachText(text, InputContent::Recording);
    return ReadLogbook(lines);
}

std::vector<LogbookEvent> ReadLogbook(InputLines& lines) {
    std::vector<LogbookEvent> events;
    // Each take-off and landing minute of the day once, however long the
    // logbook.
    std::vector<bool> seen(2 * 24 * 60, false);
    std::string line;
    while (lines.Next(&line)) {
        char word[16] = {};
        int hours = 0;
        int minutes = 0;
        // The width 15 leaves room for the terminator in word. Lines of another form or with an
        // impossible time are passed over, and text after the minutes is ignored.
        if (std::sscanf(line.c_str(), "%15s %d %d", word, &hours, &minutes) == 3 && hours >= 0 &&
            hours < 24 && minutes >= 0 && minutes < 60) {
            const std::string kind = word;
            // Take-offs use slots 0 to 1439 and landings the 1440 after them: "Landing 10 5" is
            // 605 + 1440 = 2045. A take-off and a landing in the same minute are thus both kept.
            const std::size_t minute =
                static_cast<std::size_t>(hours * 60 + minutes) + (kind == "Start" ? 0 : 24 * 60);
            if ((kind == "Start" || kind == "Landing") && !seen[minute]) {
                seen[minute] = true;
                events.push_back(LogbookEvent{kind == "Start", hours * 3600 + minutes * 60});
            }
        }
    }
    return events;
}

FlightLog BuildFlights(const std::vector<NmeaEvent>& events,
                       const std::vector<LogbookEvent>& logbook, std::optional<long long> given,
                       long long fileDay) {
    FlightFix fix{};
    bool starts = false;
    // This walk runs for its dates alone; its fixes, counted from day 0, are overwritten and never
    // used.
    FlightWalk scan(logbook, 0);
    for (const NmeaEvent& event : events) {
        scan.Next(event, &fix, &starts);
    }
    const FlightDating dating = DateFlights(scan, given, fileDay);
    FlightLog log;
    log.source = dating.source;
    log.firstDate = DateOfDay(dating.baseDay);
    FlightWalk walk(logbook, dating.baseDay);
    for (const NmeaEvent& event : events) {
        if (walk.Next(event, &fix, &starts)) {
            if (starts) {
                log.flights.emplace_back();
            }
            // back() is valid because the first fix of a walk is marked as a start, so a flight
            // exists by then.
            log.flights.back().push_back(fix);
        }
    }
    return log;
}

bool DayOfDate(const std::string& date, long long* day) {
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    // Ranges are checked before *day is written, so a refused date leaves it unchanged.
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d", &year, &month, &dayOfMonth) != 3 || month < 1 ||
        month > 12 || dayOfMonth < 1 || dayOfMonth > 31) {
        return false;
    }
    *day = DayOf(year, month, dayOfMonth);
    return true;
}

// The reverse of DayOf, also in UTC: day 0 gives 1970-01-01 and day 19723 gives 2024-01-01.
std::string DateOfDay(long long day) {
    const std::time_t seconds = static_cast<std::time_t>(day * SecondsPerDay);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday);
    return text;
}
