/*
 * Formats one second's ReceiverFix as NMEA sentences and checks the checksum of a given sentence.
 * Each formatter builds only the body, from the small field helpers, and FinishSentence frames it
 * with the dollar sign, checksum and line end. A fix that is not valid still gives complete
 * sentences, with the unknown fields left empty so that the later ones keep their places. The
 * functions share no changing state, so the same fix gives the same text.
 */
#include "sentences.h"

#include <cmath>
#include <cstdio>

namespace {

// Degrees as NMEA writes them: ddmm.mmmm (latitude) or dddmm.mmmm
// (longitude), rounded to the last digit of the minutes without ever
// showing 60 minutes.
std::string Angle(double degrees, int degreeDigits) {
    // One degree is 60 minutes of 10000 parts, hence 600000. Rounding the whole angle before
    // splitting it lets a carry reach the degrees: 47.99999999 becomes 28800000 and prints as
    // 4800.0000, where rounding the minutes alone would give 60.0000. The sign is dropped here and
    // shown by Position's hemisphere letter.
    const long long tenThousandths = std::llround(std::fabs(degrees) * 600000.0);
    const long long whole = tenThousandths / 600000;
    const long long minutes = tenThousandths % 600000;
    char text[32];
    // 8.2575 with three degree digits is 4954500 parts: 8 whole degrees and 154500 left over,
    // printed as 00815.4500.
    std::snprintf(text, sizeof text, "%0*lld%02lld.%04lld", degreeDigits, whole, minutes / 10000,
                  minutes % 10000);
    return text;
}

std::tm UtcOf(std::time_t utc) {
    std::tm parts{};
    gmtime_r(&utc, &parts);
    return parts;
}

std::string TimeField(std::time_t utc) {
    const std::tm parts = UtcOf(utc);
    char text[40];
    // The fraction is constant because utc counts whole seconds.
    std::snprintf(text, sizeof text, "%02d%02d%02d.00", parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::string DateField(std::time_t utc) {
    const std::tm parts = UtcOf(utc);
    char text[40];
    // tm_mon counts from 0 and tm_year from 1900, so 5 March 2024 has 2 and 124 there and gives
    // 050324.
    std::snprintf(text, sizeof text, "%02d%02d%02d", parts.tm_mday, parts.tm_mon + 1,
                  parts.tm_year % 100);
    return text;
}

std::string Position(const ReceiverFix& fix) {
    return Angle(fix.latitude, 2) + (fix.latitude < 0 ? ",S," : ",N,") + Angle(fix.longitude, 3) +
           (fix.longitude < 0 ? ",W" : ",E");
}

// The format must hold exactly one conversion for a double; text beyond 31 characters is cut off.
std::string Number(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

int HexDigit(char c) {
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

} // namespace

unsigned char NmeaChecksum(std::string_view body) {
    unsigned char sum = 0;
    for (char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    return sum;
}

std::string FinishSentence(std::string_view body) {
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum(body));
    return "$" + std::string(body) + tail;
}

bool HasValidChecksum(std::string_view sentence) {
    const std::size_t star = sentence.find('*');
    // The test for npos must come before the sum, since npos + 3 would wrap round to 2. The sum
    // makes sure two characters follow the star: "$A*41" has its star at 2 and just fits with 5.
    if (sentence.empty() || sentence[0] != '$' || star == std::string_view::npos ||
        star + 3 > sentence.size()) {
        return false;
    }
    const int high = HexDigit(sentence[star + 1]);
    const int low = HexDigit(sentence[star + 2]);
    // The body lies between the dollar sign and the star. For "$A*41" it is "A", whose code 65
    // equals 4 * 16 + 1. Whatever follows the two digits is ignored, so a line end does no harm.
    return high >= 0 && low >= 0 && NmeaChecksum(sentence.substr(1, star - 1)) == high * 16 + low;
}

std::string FormatGga(const ReceiverFix& fix) {
    if (!fix.valid) {
        // The four empty fields after the time stand for latitude, N or S, longitude, and E or W;
        // the 0 after them reports no fix.
        return FinishSentence("GPGGA," + TimeField(fix.utc) + ",,,,,0,00,99.99,,,,,,");
    }
    char satellites[8];
    std::snprintf(satellites, sizeof satellites, "%02d", fix.satellites);
    return FinishSentence("GPGGA," + TimeField(fix.utc) + "," + Position(fix) + ",1," + satellites +
                          "," + Number("%.1f", fix.hdop) + "," +
                          Number("%.1f", fix.altitudeMetres) + ",M," +
                          Number("%.1f", fix.geoidSeparation) + ",M,,");
}

std::string FormatRmc(const ReceiverFix& fix) {
    if (!fix.valid) {
        return FinishSentence("GPRMC," + TimeField(fix.utc) + ",V,,,,,,," + DateField(fix.utc) +
                              ",,,N");
    }
    return FinishSentence("GPRMC," + TimeField(fix.utc) + ",A," + Position(fix) + "," +
                          Number("%.1f", fix.groundSpeedKnots) + "," +
                          Number("%.1f", fix.trackDegrees) + "," + DateField(fix.utc) + ",,,A");
}

std::string FormatVtg(const ReceiverFix& fix) {
    if (!fix.valid) {
        return FinishSentence("GPVTG,,T,,M,,N,,K,N");
    }
    // The magnetic track stays empty. The speed is given twice, in knots and in km/h: 100.0 knots
    // also appears as 185.2.
    return FinishSentence("GPVTG," + Number("%.1f", fix.trackDegrees) + ",T,,M," +
                          Number("%.1f", fix.groundSpeedKnots) + ",N," +
                          Number("%.1f", fix.groundSpeedKnots * 1.852) + ",K,A");
}

std::string FormatGsa(const ReceiverFix& fix) {
    // The first satellites of a fixed constellation, padded to the twelve
    // channels; PDOP and VDOP follow from HDOP as they typically do.
    static const char* const Prns[] = {"02", "05", "07", "09", "13", "15",
                                       "18", "20", "24", "27", "29", "30"};
    std::string body = fix.valid ? "GPGSA,A,3" : "GPGSA,A,1";
    const int used = fix.valid ? fix.satellites : 0;
    // Twelve fields are written whatever the count: 5 satellites give five numbers and seven empty
    // fields. The loop's bound also keeps a larger count from reading past Prns.
    for (int channel = 0; channel < 12; ++channel) {
        body += ",";
        if (channel < used) {
            body += Prns[channel];
        }
    }
    if (fix.valid) {
        // The order is PDOP, HDOP, VDOP: an HDOP of 1.0 gives 1.6,1.0,1.3.
        body += "," + Number("%.1f", fix.hdop * 1.6) + "," + Number("%.1f", fix.hdop) + "," +
                Number("%.1f", fix.hdop * 1.3);
    } else {
        body += ",99.99,99.99,99.99";
    }
    return FinishSentence(body);
}

std::string FormatBurst(const ReceiverFix& fix) {
    // GGA has to lead, since BurstReader starts a new burst at each GGA sentence. The choice
    // between VTG and GSA follows the fix's own time, not a count of calls.
    return FormatGga(fix) + FormatRmc(fix) + (fix.utc % 2 == 0 ? FormatVtg(fix) : FormatGsa(fix));
}
