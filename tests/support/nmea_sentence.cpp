/*
 * Builds GGA sentences from numbers: Angle formats each coordinate, GgaSentence joins the fields,
 * and FramedSentence adds the checksum and line end.
 */
#include "support/nmea_sentence.h"

#include <cmath>
#include <cstdio>

namespace {

// Drops the sign, which the caller gives as a hemisphere letter. 57.7 with two degree digits
// becomes "5742.0000", and 11.9 with three becomes "01154.0000".
std::string Angle(double degrees, int degreeDigits) {
    const double magnitude = std::fabs(degrees);
    const int whole = static_cast<int>(magnitude);
    const double minutes = (magnitude - whole) * 60.0;
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%07.4f", degreeDigits, whole, minutes);
    return text;
}

} // namespace

std::string FramedSentence(const std::string& body) {
    unsigned char checksum = 0;
    for (char c : body) {
        // The "$" and "*" stay outside the sum. A body "AB" gives 0x41 ^ 0x42, so "*03".
        checksum ^= static_cast<unsigned char>(c);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum);
    return "$" + body + tail;
}

std::string GgaSentence(int secondsOfDay, double latitude, double longitude, int quality,
                        double altitudeMetres) {
    char time[16];
    // 45296 seconds become "123456".
    std::snprintf(time, sizeof time, "%02d%02d%02d", secondsOfDay / 3600 % 100,
                  secondsOfDay / 60 % 60, secondsOfDay % 60);
    char altitude[32];
    std::snprintf(altitude, sizeof altitude, "%.1f", altitudeMetres);
    const std::string body = "GPGGA," + std::string(time) + "," + Angle(latitude, 2) + "," +
                             (latitude < 0 ? "S" : "N") + "," + Angle(longitude, 3) + "," +
                             (longitude < 0 ? "W" : "E") + "," + std::to_string(quality) +
                             ",08,0.9," + altitude + ",M,46.9,M,,";
    return FramedSentence(body);
}
