// The raw fields of the last GGA sentence read from the receiver, and the
// parser that fills them from the start of the cycle's text.
#pragma once

#include <cstdint>

struct GgaFixRecord {
    std::int32_t timeOfDay; // seconds since midnight (UTC), fraction dropped
    std::int32_t latitudeDegrees;
    float latitudeMinutes;
    wchar_t latitudeHemisphere; // N or S, upper-cased
    std::int32_t longitudeDegrees;
    float longitudeMinutes;
    wchar_t longitudeHemisphere; // E or W, upper-cased
    std::int32_t quality;        // 0: no fix
    float altitudeMetres;
};

extern GgaFixRecord GgaFix;

// Reads the GGA sentence at the very start of text into GgaFix. False, with
// "Wrong number" or "No GGA" drawn and the fix state set to lost, when the
// text does not begin with a $GPGGA sentence of 14 fields; GgaFix is then
// left as it was.
bool ParseGga(const wchar_t* text);

// Back to program start: every field zero.
void ResetGgaFix();
