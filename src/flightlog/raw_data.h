// The raw data recording: in fast flight the received text goes to
// raw-data.txt and the position to the track trail.
#pragma once

#include "app/program_directory.h"

#include <cstdint>

inline constexpr int MaxTrailPoints = 8000;

struct TrackTrailRecord {
    float latitude[MaxTrailPoints];
    float longitude[MaxTrailPoints];
    std::int32_t count;
};

extern TrackTrailRecord TrackTrail;
extern wchar_t RawDataPath[DataFilePathCapacity];

void AppendRawData(const wchar_t* text);

void ResetTrackTrail();
