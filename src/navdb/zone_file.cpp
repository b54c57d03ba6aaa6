#include "navdb/zone_file.h"

#include "app/program_directory.h"
#include "navdb/data_line.h"
#include "platform/win_crt.h"

#include <cstring>

ZoneTableRecord ZoneTable;

const wchar_t* const ZoneClassLetters[ZoneClassCount] = {L"A", L"B", L"C", L"D", L"E", L"F",
                                                         L"G", L"M", L"N", L"P", L"R"};

namespace {

// A letter outside the table leaves the class as it was.
void ReadZoneClass(ZoneRecord& zone, wchar_t letter) {
    for (int i = 0; i < ZoneClassCount; ++i) {
        if (letter == ZoneClassLetters[i][0]) {
            zone.zoneClass = i;
        }
    }
}

std::int32_t CollectInteger(FieldWalk& walk) {
    wchar_t field[NumberFieldCapacity];
    CollectField(walk, field, NumberFieldCapacity);
    return _wtol(field);
}

// Vertex pairs up to the line feed; runs of separators before a pair are
// passed over, and so are pairs beyond the capacity.
void ReadVertices(FieldWalk& walk, ZoneRecord& zone) {
    zone.vertexCount = 0;
    while (!AtLineEnd(walk) && zone.vertexCount < MaxZoneVertices) {
        SkipOne(walk);
        float latitude = 0.0f;
        if (!CollectDecimal(walk, latitude)) {
            continue;
        }
        SkipOne(walk);
        float longitude = 0.0f;
        CollectDecimal(walk, longitude);
        zone.latitude[zone.vertexCount] = latitude;
        zone.longitude[zone.vertexCount] = longitude;
        ++zone.vertexCount;
    }
}

// Adds the zone of one line that is neither a comment nor too short, unless
// its name (from the very first character) is empty.
void ReadZoneLine(const wchar_t* line) {
    ZoneRecord& zone = ZoneTable.zone[ZoneTable.count];
    FieldWalk walk{line};
    if (CollectField(walk, zone.name, ZoneNameLength) == 0) {
        return;
    }
    SkipOne(walk);
    CollectField(walk, zone.text2, ZoneText2Length);
    SkipOne(walk);
    CollectField(walk, zone.text3, ZoneTextLength);
    SkipOne(walk);
    CollectField(walk, zone.text4, ZoneTextLength);

    // The class letter is whatever character comes next; the one after it
    // is passed over unseen.
    SkipOne(walk);
    const wchar_t letter = *walk.next;
    SkipOne(walk);
    SkipOne(walk);
    ReadZoneClass(zone, letter);

    zone.floor = CollectInteger(walk);
    SkipOne(walk);
    zone.ceiling = CollectInteger(walk);
    ReadVertices(walk, zone);
    ++ZoneTable.count;
}

} // namespace

void LoadZones() {
    ZoneTable.count = 0;
    wchar_t path[DataFilePathCapacity];
    if (!BuildDataFilePath(L"zones.txt", path)) {
        return;
    }
    std::FILE* file = _wfopen(path, L"r");
    if (file == nullptr) {
        return;
    }
    wchar_t line[DataLineCapacity];
    while (ZoneTable.count < MaxZones && ReadDataLine(file, line, DataLineCapacity)) {
        if (!IsSkippedLine(line)) {
            ReadZoneLine(line);
        }
    }
    std::fclose(file);
}

void ResetZoneTable() {
    std::memset(&ZoneTable, 0, sizeof ZoneTable);
}
