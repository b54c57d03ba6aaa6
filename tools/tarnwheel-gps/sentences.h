// NMEA 0183 sentences as a GPS receiver writes them: the checksum, and the
// GGA, RMC, VTG and GSA sentences of one second's fix.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// What the receiver knows in one second.
struct ReceiverFix {
    std::time_t utc;        // whole seconds since the epoch
    bool valid;             // false: searching, no position
    double latitude;        // decimal degrees, north positive
    double longitude;       // decimal degrees, east positive
    double altitudeMetres;  // above mean sea level
    double geoidSeparation; // metres, geoid above the ellipsoid
    int satellites;         // in use, 0 to 12
    double hdop;
    double groundSpeedKnots;
    double trackDegrees; // true, 0 to 360
};

// XOR of every character of body, the text between '$' and '*'.
unsigned char NmeaChecksum(std::string_view body);
// "$" + body + "*" + two upper-case hex digits + CR LF.
std::string FinishSentence(std::string_view body);
// Whether sentence (from '$', line end optional) carries a checksum that
// matches its body.
bool HasValidChecksum(std::string_view sentence);

std::string FormatGga(const ReceiverFix& fix);
std::string FormatRmc(const ReceiverFix& fix);
std::string FormatVtg(const ReceiverFix& fix);
std::string FormatGsa(const ReceiverFix& fix);
// One second's burst: GGA first, then RMC, then VTG on even seconds and GSA
// on odd ones, so that four bursts stay well inside a 1024-byte read.
std::string FormatBurst(const ReceiverFix& fix);
