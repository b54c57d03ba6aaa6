// The recorded flights of a program directory: the positions of the GGA
// sentences in raw-data.txt, dated from the RMC sentences beside them (or a
// date given), and split into flights at gaps and at the take-off and
// landing times of logbook.txt.
#pragma once

#include "input_lines.h"

#include <optional>
#include <string>
#include <vector>

struct FlightFix {
    long long utc;   // seconds since 1970-01-01 00:00 UTC
    int timeOfDay;   // seconds since midnight UTC, as the sentence gives it
    double latitude; // decimal degrees, north positive
    double longitude;
    std::optional<double> altitudeMetres; // GPS altitude above mean sea level
};

// A position from a GGA sentence, or a date from an RMC sentence, in the
// order received.
struct NmeaEvent {
    bool isDate;   // an RMC date; otherwise a GGA fix
    FlightFix fix; // GGA: the fix without utc; RMC: timeOfDay only
    long long day; // RMC: days since 1970-01-01
};

// The intact GGA fixes (quality above 0) and RMC dates of the text, any
// talker (RMC only with status A); a sentence whose checksum is missing or
// wrong is passed over, so the cut-off end of a record never gives a
// position.
std::vector<NmeaEvent> ReadNmeaEvents(InputLines& lines);
// The same for the next line only: its events in *events (cleared first);
// false at the end of the lines.
bool ReadNmeaLine(InputLines& lines, std::vector<NmeaEvent>* events);
std::vector<NmeaEvent> ReadNmeaEvents(const std::string& text);

// Take-off ("Start h m") and landing ("Landing h m") times of a logbook,
// seconds since midnight, each once.
struct LogbookEvent {
    bool takeoff;
    int timeOfDay;
};
std::vector<LogbookEvent> ReadLogbook(InputLines& lines);
std::vector<LogbookEvent> ReadLogbook(const std::string& text);

enum class DateSource { Rmc, Given, FileTime };

struct FlightLog {
    std::vector<std::vector<FlightFix>> flights;
    DateSource source = DateSource::Rmc;
    std::string firstDate; // YYYY-MM-DD of the first position
};

// The flights of the recorded text. Dates: from the RMC sentences when
// there are any, else given (days since 1970 of the first position), else
// fileDay (days since 1970 of the file's modification, the day of the last
// position). Split where the fixes lie more than 60 s apart, and where a
// logbook take-off or landing falls between two fixes.
FlightLog BuildFlights(const std::vector<NmeaEvent>& events,
                       const std::vector<LogbookEvent>& logbook, std::optional<long long> given,
                       long long fileDay);

// Days since 1970-01-01 of YYYY-MM-DD; false when malformed.
bool DayOfDate(const std::string& date, long long* day);
// YYYY-MM-DD of a day since 1970-01-01.
std::string DateOfDay(long long day);
