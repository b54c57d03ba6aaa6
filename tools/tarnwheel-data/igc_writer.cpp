#include "igc_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// DDMMmmm or DDDMMmmm: degrees, minutes and thousandths of a minute.
std::string Angle(double degrees, int degreeDigits, char positive, char negative) {
    const long long thousandths = std::llround(std::fabs(degrees) * 60000.0);
    char text[24];
    std::snprintf(text, sizeof text, "%0*lld%05lld%c", degreeDigits, thousandths / 60000,
                  thousandths % 60000, degrees < 0.0 ? negative : positive);
    return text;
}

// Five characters of whole metres; a minus sign takes the first. An
// altitude beyond what the field holds is written at its limit, before the
// rounding (llround has no result for values beyond a long long); one that
// is not a number as 0.
std::string Altitude(double metres) {
    const double held = std::isnan(metres) ? 0.0 : std::clamp(metres, -9999.0, 99999.0);
    const long long value = std::llround(held);
    char text[16];
    if (value < 0) {
        std::snprintf(text, sizeof text, "-%04lld", std::min(-value, 9999LL));
    } else {
        std::snprintf(text, sizeof text, "%05lld", std::min(value, 99999LL));
    }
    return text;
}

} // namespace

std::string IgcPositionRecord(const FlightFix& fix) {
    char time[40];
    std::snprintf(time, sizeof time, "%02d%02d%02d", fix.timeOfDay / 3600,
                  fix.timeOfDay % 3600 / 60, fix.timeOfDay % 60);
    return std::string("B") + time + Angle(fix.latitude, 2, 'N', 'S') +
           Angle(fix.longitude, 3, 'E', 'W') + (fix.altitudeMetres ? "A" : "V") + "00000" +
           Altitude(fix.altitudeMetres ? *fix.altitudeMetres : 0.0);
}

std::string IgcFirstRecords(const FlightFix* first, const IgcHeader& header) {
    std::string text = "AXTWtarnwheel-data " TARNWHEEL_VERSION "\r\n";
    if (first != nullptr) {
        // HFDTE DDMMYY: the date of the first position.
        const std::string date = DateOfDay(first->utc / 86400);
        text += "HFDTE" + date.substr(8, 2) + date.substr(5, 2) + date.substr(2, 2) + "\r\n";
    }
    text += "HFPLTPILOTINCHARGE:" + header.pilot + "\r\n";
    text += "HFGTYGLIDERTYPE:" + header.gliderType + "\r\n";
    text += "HFGIDGLIDERID:" + header.gliderId + "\r\n";
    return text + "HFGPSRECEIVER:NMEA receiver, positions of the recorded GGA sentences\r\n";
}
