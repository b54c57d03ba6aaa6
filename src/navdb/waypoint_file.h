// The waypoint table and its loader from "waypoints.txt": every named point
// that the view draws and that a route can name.
#pragma once

#include <cstdint>

inline constexpr int MaxWaypoints = 1000;
// Runway ends are held for the waypoints at indices 0 to MaxRunways - 1 only.
inline constexpr int MaxRunways = 100;
// Characters of a name, terminator included.
inline constexpr int NameLength = 20;

// Kind codes from the kind letters A, E, N, O, R, U, V; 0 for any other.
inline constexpr std::int32_t WaypointKindAirfield = 1; // A: elevation and runway
inline constexpr std::int32_t WaypointKindObstacle = 4; // O: elevation of the top

// Parallel arrays indexed by the waypoint index (file order of the accepted
// lines). Values a line does not give are 0.
struct WaypointTableRecord {
    std::int32_t count;
    wchar_t name[MaxWaypoints][NameLength];
    float latitude[MaxWaypoints];  // decimal degrees, north positive
    float longitude[MaxWaypoints]; // decimal degrees, east positive
    std::int32_t kind[MaxWaypoints];
    float elevation[MaxWaypoints]; // feet; kinds 1 and 4 only
    // Kind 1 only; runwayLat1 0 means the entry has no runway.
    float runwayLat1[MaxRunways];
    float runwayLon1[MaxRunways];
    float runwayLat2[MaxRunways];
    float runwayLon2[MaxRunways];
};

extern WaypointTableRecord WaypointTable;

// Refills the table from ProgramDirectory + "waypoints.txt". False, with the
// table empty, when the file cannot be opened. Lines beyond the first
// MaxWaypoints accepted ones are passed over.
bool LoadWaypoints();

// Back to program start: the table empty and all zero.
void ResetWaypointTable();
