/*
 * Rebuilds the cycles that lie between the records of a recording by interpolating their GGA
 * fixes. RecordedPace walks the records in order, reads a fix from the start of each with FixOf,
 * and puts sentences made by Between in front of the next record. The records themselves are
 * passed on unchanged and in order. A gap that is too long, or that has a record without a fix at
 * either end, is only counted.
 */
#include "recorded_pace.h"

#include "sentences.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

constexpr double CycleSeconds = 4.0;
constexpr double SecondsPerDay = 86400.0;

// What a record's first GGA sentence says of the fix.
struct RecordFix {
    double timeOfDay; // seconds
    double latitude;
    double longitude;
    double altitudeMetres;
    double geoidSeparation;
    int satellites;
    double hdop;
};

// The comma-separated fields of the first line of text.
std::vector<std::string_view> Fields(std::string_view text) {
    // The cut at the star drops the checksum, which is not compared here. Without a star or line
    // end the whole text is taken.
    const std::size_t end = text.find_first_of("*\r\n");
    text = text.substr(0, end);
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        // Empty fields are kept so that positions stay fixed: "a,,b" gives three fields. The views
        // point into the caller's string, which has to outlive them.
        const std::size_t comma = text.find(',', from);
        fields.push_back(text.substr(from, comma - from));
        if (comma == std::string_view::npos) {
            return fields;
        }
        from = comma + 1;
    }
}

bool Number(std::string_view field, double* value) {
    // An empty field must be refused here: strtod would read nothing from it, and the end test
    // below would then pass with the value 0. The length limit leaves room for the terminator in
    // text.
    if (field.empty() || field.size() > 31) {
        return false;
    }
    char text[32];
    field.copy(text, field.size());
    text[field.size()] = '\0';
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end == text + field.size() && std::isfinite(*value);
}

// ddmm.mmm (or dddmm.mmm) and its hemisphere as signed degrees.
bool Angle(std::string_view field, std::string_view hemisphere, double limit, double* degrees) {
    double value = 0.0;
    if (!Number(field, &value) || value < 0.0 || hemisphere.size() != 1) {
        return false;
    }
    // The digits above the last two before the point are degrees, the rest minutes: 4807.038 gives
    // 48 + 7.038 / 60 = 48.1173 degrees.
    const double whole = std::floor(value / 100.0);
    *degrees = whole + (value - whole * 100.0) / 60.0;
    if (hemisphere == "S" || hemisphere == "W") {
        *degrees = -*degrees;
    } else if (hemisphere != "N" && hemisphere != "E") {
        return false;
    }
    return std::fabs(*degrees) <= limit;
}

// A record that begins with a GGA sentence of a fix.
bool FixOf(const std::string& record, RecordFix* fix) {
    // The two letters after the dollar sign are not looked at, so a GGA from any talker counts.
    if (record.size() < 7 || record[0] != '$' || record.compare(3, 4, "GGA,") != 0) {
        return false;
    }
    const std::vector<std::string_view> fields = Fields(record);
    double time = 0.0;
    double quality = 0.0;
    double satellites = 0.0;
    // Time, quality, position and altitude are required, and a quality below 1 means no fix.
    // Satellites, HDOP and geoid separation may be missing and get stand-by values below.
    if (fields.size() < 12 || !Number(fields[1], &time) || !Number(fields[6], &quality) ||
        quality < 1.0 || !Angle(fields[2], fields[3], 90.0, &fix->latitude) ||
        !Angle(fields[4], fields[5], 180.0, &fix->longitude) ||
        !Number(fields[9], &fix->altitudeMetres)) {
        return false;
    }
    // Takes hhmmss apart by arithmetic: 123519 gives 12 hours, 35 minutes and 19 seconds, together
    // 45319. Fractions of a second are kept.
    const double hours = std::floor(time / 10000.0);
    const double minutes = std::floor((time - hours * 10000.0) / 100.0);
    fix->timeOfDay = hours * 3600.0 + minutes * 60.0 + (time - hours * 10000.0 - minutes * 100.0);
    fix->satellites = Number(fields[7], &satellites) ? static_cast<int>(satellites) : 0;
    if (!Number(fields[8], &fix->hdop)) {
        fix->hdop = 1.0;
    }
    if (!Number(fields[11], &fix->geoidSeparation)) {
        fix->geoidSeparation = 0.0;
    }
    // Refuses a time such as 240000, which would count as 86400 seconds.
    return fix->timeOfDay < SecondsPerDay;
}

// The GGA sentence of the place a fraction of the way from one fix to the
// next, at that fraction of the time between them.
std::string Between(const RecordFix& from, const RecordFix& to, double gap, double fraction) {
    // Takes the shorter way round at the 180th meridian: from 179.5 to -179.5 the difference of
    // -359 becomes 1 degree east. Without this the aircraft would cross the whole globe between
    // two records.
    double east = to.longitude - from.longitude;
    if (east > 180.0) {
        east -= 360.0;
    } else if (east < -180.0) {
        east += 360.0;
    }
    double longitude = from.longitude + east * fraction;
    // The sum can pass the meridian again: 179.5 plus 0.75 is 180.25, which becomes -179.75.
    if (longitude > 180.0) {
        longitude -= 360.0;
    } else if (longitude < -180.0) {
        longitude += 360.0;
    }
    // gap is passed in because the caller has already corrected it for midnight; the later fix's
    // own time may be the smaller one.
    const double time = std::fmod(from.timeOfDay + gap * fraction, SecondsPerDay);
    ReceiverFix fix{};
    // Rounding can lift 86399.7 to 86400, so the remainder is taken once more and gives 0.
    fix.utc =
        static_cast<std::time_t>(std::llround(time)) % static_cast<std::time_t>(SecondsPerDay);
    fix.valid = true;
    fix.latitude = from.latitude + (to.latitude - from.latitude) * fraction;
    fix.longitude = longitude;
    fix.altitudeMetres = from.altitudeMetres + (to.altitudeMetres - from.altitudeMetres) * fraction;
    // Only position and altitude are interpolated; these values are taken over from the earlier
    // fix.
    fix.geoidSeparation = from.geoidSeparation;
    fix.satellites = from.satellites;
    fix.hdop = from.hdop;
    return FormatGga(fix);
}

} // namespace

PacedReads RecordedPace(const std::vector<std::string>& records) {
    PacedReads paced;
    paced.records = static_cast<int>(records.size());
    RecordFix previous{};
    bool havePrevious = false;
    for (const std::string& record : records) {
        RecordFix fix{};
        const bool haveFix = FixOf(record, &fix);
        if (havePrevious && haveFix) {
            // From 23:59:54 to 00:00:06 the difference is -86388, and one day added makes it 12
            // seconds.
            double gap = fix.timeOfDay - previous.timeOfDay;
            if (gap < 0.0) {
                gap += SecondsPerDay; // across midnight
            }
            if (gap > LongestFilledGapSeconds) {
                ++paced.gapsLeft;
            } else {
                // Rounds the gap to whole cycles and fills only the inside, as the record itself
                // is the last step. A gap of 12 seconds gives 3 steps and two made cycles, at 1/3
                // and 2/3; gaps of 0 or 5 seconds give none.
                const long steps = std::lround(gap / CycleSeconds);
                for (long i = 1; i < steps; ++i) {
                    paced.reads.push_back(Between(
                        previous, fix, gap, static_cast<double>(i) / static_cast<double>(steps)));
                    ++paced.interpolated;
                }
            }
        } else if (!paced.reads.empty()) {
            // Nothing is counted before the first record. One record without a fix between two
            // good ones counts twice, for the gap on each side.
            ++paced.gapsLeft;
        }
        paced.reads.push_back(record);
        previous = fix;
        havePrevious = haveFix;
    }
    return paced;
}
