// The airspace zone table and its loader from "zones.txt": polygons with a
// lower and an upper limit, a class letter and three further text fields.
#pragma once

#include <cstdint>

inline constexpr int MaxZones = 200;
inline constexpr int MaxZoneVertices = 25;
inline constexpr int ZoneClassCount = 11;
// Characters of the text fields, terminator included.
inline constexpr int ZoneNameLength = 20;
inline constexpr int ZoneText2Length = 7;
inline constexpr int ZoneTextLength = 20;

struct ZoneRecord {
    float latitude[MaxZoneVertices];  // vertex k: latitude[k], longitude[k]
    float longitude[MaxZoneVertices]; // decimal degrees, east positive
    std::int32_t zoneClass;           // index of the class letter in ZoneClassLetters
    std::int32_t vertexCount;
    std::int32_t floor;   // feet
    std::int32_t ceiling; // feet
    wchar_t name[ZoneNameLength];
    wchar_t text2[ZoneText2Length];
    wchar_t text3[ZoneTextLength];
    wchar_t text4[ZoneTextLength];
};

struct ZoneTableRecord {
    std::int32_t count;
    ZoneRecord zone[MaxZones];
};

extern ZoneTableRecord ZoneTable;

// The class letters A B C D E F G M N P R, one per string.
extern const wchar_t* const ZoneClassLetters[ZoneClassCount];

// Refills the table from ProgramDirectory + "zones.txt"; a file that cannot
// be opened leaves it empty. Lines beyond the first MaxZones accepted ones
// and vertex pairs beyond MaxZoneVertices are passed over.
void LoadZones();

// Back to program start: the table empty and all zero.
void ResetZoneTable();
