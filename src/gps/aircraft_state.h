// Where the aircraft is and how it moves: the current position, the two
// positions before it, the last known step per cycle, ground speed, track and
// the state of the fix; and the operations of the cycle that keep the
// position part.
#pragma once

#include <cstdint>

inline constexpr std::int32_t FixStateInitial = 0;
inline constexpr std::int32_t FixStateLost = 1;
inline constexpr std::int32_t FixStateValid = 4;

struct AircraftStateRecord {
    float latitude;    // decimal degrees, north positive
    float longitude;   // decimal degrees, east positive
    float cosLatitude; // turns a longitude difference into degrees of latitude
    float altitudeFeet;
    float groundSpeed; // knots
    float track;       // radians clockwise from north
    float previousLatitude;
    float previousLongitude;
    float beforePreviousLatitude;
    float beforePreviousLongitude;
    float lastStepLatitude; // last known change per cycle, degrees
    float lastStepLongitude;
    std::int32_t fixState;
};

extern AircraftStateRecord AircraftState;

// Moves the current position into the history; first thing of every cycle
// that received text.
void ShiftFixHistory();
// True when GgaFix holds a position on the Earth: degrees and minutes give a
// latitude of at most 90 and a longitude of at most 180 degrees. A sentence
// beyond that (a receiver's garbage with a valid checksum) is no fix.
bool FixPositionPossible();
// Sets position, cosine factor and altitude from GgaFix, and repairs the
// history after a gap that left the fix lost.
void DecodeFix();
// Continues the last step when airborne without a fix.
void ExtrapolateFix();

// Back to program start.
void ResetAircraftState();
