/*
 * Records the flight twice: the position in memory for the trail, the received text in a file. The
 * file is opened for appending and closed again for each record, so no handle is held between
 * calls.
 */
#include "flightlog/raw_data.h"

#include "gps/aircraft_state.h"
#include "platform/win_crt.h"

#include <cstdio>
#include <cstring>

TrackTrailRecord TrackTrail{};
wchar_t RawDataPath[DataFilePathCapacity];

namespace {

// A full trail drops its oldest point, so it goes on showing the newest.
void AppendTrailPoint(float latitude, float longitude) {
    if (TrackTrail.count >= MaxTrailPoints) {
        const std::size_t kept = MaxTrailPoints - 1;
        // Shifts 7999 points down one place, leaving the last slot for the new one; the regions
        // overlap, hence memmove.
        std::memmove(TrackTrail.latitude, TrackTrail.latitude + 1, kept * sizeof(float));
        std::memmove(TrackTrail.longitude, TrackTrail.longitude + 1, kept * sizeof(float));
        TrackTrail.count = MaxTrailPoints - 1;
    }
    TrackTrail.latitude[TrackTrail.count] = latitude;
    TrackTrail.longitude[TrackTrail.count] = longitude;
    ++TrackTrail.count;
}

} // namespace

void AppendRawData(const wchar_t* text) {
    // Done before the file work, so the trail grows even when the path or the file fails.
    AppendTrailPoint(AircraftState.latitude, AircraftState.longitude);
    if (!BuildDataFilePath(L"raw-data.txt", RawDataPath)) {
        return;
    }
    std::FILE* file = _wfopen(RawDataPath, L"a");
    if (file == nullptr) {
        return; // the record is dropped
    }
    std::fputws(text, file);
    std::fputws(L"\n", file);
    CloseDataFile(file);
}

void ResetTrackTrail() {
    // The old coordinates may stay, since points are read only below count.
    TrackTrail.count = 0;
    RawDataPath[0] = L'\0';
}
