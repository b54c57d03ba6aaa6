#include "navdb/waypoint_file.h"

#include "app/program_directory.h"
#include "navdb/data_line.h"
#include "platform/win_crt.h"

#include <cstring>

WaypointTableRecord WaypointTable;

namespace {

std::int32_t KindOfLetter(wchar_t letter) {
    switch (letter) {
    case L'A':
        return 1;
    case L'E':
        return 2;
    case L'N':
        return 3;
    case L'O':
        return 4;
    case L'R':
        return 5;
    case L'U':
        return 6;
    case L'V':
        return 7;
    default:
        return 0;
    }
}

// Every value of the entry that a line may not give starts at 0, so that a
// reload does not keep values of the previous file.
void ClearEntry(int index) {
    WaypointTable.name[index][0] = L'\0';
    WaypointTable.latitude[index] = 0.0f;
    WaypointTable.longitude[index] = 0.0f;
    WaypointTable.kind[index] = 0;
    WaypointTable.elevation[index] = 0.0f;
    if (index < MaxRunways) {
        WaypointTable.runwayLat1[index] = 0.0f;
        WaypointTable.runwayLon1[index] = 0.0f;
        WaypointTable.runwayLat2[index] = 0.0f;
        WaypointTable.runwayLon2[index] = 0.0f;
    }
}

// The two runway ends after an airfield's elevation; all four numbers or no
// runway at all.
void ReadRunway(FieldWalk& walk, int index) {
    if (AtLineEnd(walk)) {
        return;
    }
    float ends[4];
    for (float& end : ends) {
        SkipOne(walk);
        if (!CollectDecimal(walk, end)) {
            return;
        }
    }
    WaypointTable.runwayLat1[index] = ends[0];
    WaypointTable.runwayLon1[index] = ends[1];
    WaypointTable.runwayLat2[index] = ends[2];
    WaypointTable.runwayLon2[index] = ends[3];
}

// Adds the waypoint of one line that is neither a comment nor too short,
// unless its name is empty.
void ReadWaypointLine(const wchar_t* line) {
    const int index = WaypointTable.count;
    ClearEntry(index);
    FieldWalk walk{line};
    while (*walk.next == L' ') {
        SkipOne(walk);
    }
    if (CollectField(walk, WaypointTable.name[index], NameLength) == 0) {
        return;
    }
    SkipOne(walk);
    CollectDecimal(walk, WaypointTable.latitude[index]);
    SkipOne(walk);
    CollectDecimal(walk, WaypointTable.longitude[index]);
    SkipOne(walk);
    const std::int32_t kind = KindOfLetter(*walk.next);
    WaypointTable.kind[index] = kind;
    ++WaypointTable.count;
    if (kind != WaypointKindAirfield && kind != WaypointKindObstacle) {
        return;
    }

    SkipOne(walk);
    if (AtLineEnd(walk)) {
        return;
    }
    SkipOne(walk);
    float elevation = 0.0f;
    if (!CollectDecimal(walk, elevation)) {
        return;
    }
    WaypointTable.elevation[index] = elevation;
    if (kind == WaypointKindAirfield && index < MaxRunways) {
        ReadRunway(walk, index);
    }
}

} // namespace

bool LoadWaypoints() {
    WaypointTable.count = 0;
    wchar_t path[DataFilePathCapacity];
    if (!BuildDataFilePath(L"waypoints.txt", path)) {
        return false;
    }
    std::FILE* file = _wfopen(path, L"r");
    if (file == nullptr) {
        return false;
    }
    wchar_t line[DataLineCapacity];
    while (WaypointTable.count < MaxWaypoints && ReadDataLine(file, line, DataLineCapacity)) {
        if (!IsSkippedLine(line)) {
            ReadWaypointLine(line);
        }
    }
    std::fclose(file);
    return true;
}

void ResetWaypointTable() {
    std::memset(&WaypointTable, 0, sizeof WaypointTable);
}
