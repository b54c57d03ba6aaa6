#include "navdb/route_file.h"

#include "navdb/data_line.h"
#include "platform/win_crt.h"
#include "platform/win_ui.h"

#include <cmath>
#include <cstring>
#include <cwchar>

ActiveRouteRecord ActiveRoute;

std::int32_t FindWaypoint(const wchar_t* name) {
    for (std::int32_t i = 0; i < WaypointTable.count; ++i) {
        if (std::wcscmp(WaypointTable.name[i], name) == 0) {
            return i;
        }
    }
    return -1;
}

namespace {

bool RouteOff() {
    ActiveRoute.active = false;
    return false;
}

// Adds the name of one piece that is neither a comment nor too short: after
// leading spaces, up to the first space or line feed. A tab is part of the
// name.
void ReadRouteName(const wchar_t* piece) {
    const wchar_t* c = piece;
    while (*c == L' ') {
        ++c;
    }
    wchar_t* name = ActiveRoute.name[ActiveRoute.count];
    int length = 0;
    while (*c != L' ' && *c != L'\n' && *c != L'\0' && length < NameLength - 1) {
        name[length] = *c;
        ++length;
        ++c;
    }
    name[length] = L'\0';
    if (length > 0) {
        ++ActiveRoute.count;
    }
}

// Nautical miles from waypoint a to waypoint b: the east offset scaled by the
// cosine of a's latitude, one degree of arc 60 miles.
float LegLength(std::int32_t a, std::int32_t b) {
    const float c = static_cast<float>(
        std::cos(static_cast<double>(WaypointTable.latitude[a]) * 3.14159 / 180.0));
    const float north = WaypointTable.latitude[b] - WaypointTable.latitude[a];
    const float east = WaypointTable.longitude[b] - WaypointTable.longitude[a];
    const float s = north * north + east * east * c * c;
    return static_cast<float>(std::sqrt(static_cast<double>(s)) * 60.0);
}

} // namespace

bool ChooseRouteFile(HWND owner) {
    wchar_t chosen[RouteFileNameCapacity] = {};
    OPENFILENAMEW record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = owner;
    record.lpstrFilter = L"Route\0B*.txt\0";
    record.lpstrFile = chosen;
    record.nMaxFile = RouteFileNameCapacity;
    record.lpstrTitle = L"Open Route File";
    record.Flags = OFN_EXPLORER;
    if (!GetOpenFileNameW(&record)) {
        return false;
    }
    chosen[RouteFileNameCapacity - 1] = L'\0';
    std::wmemcpy(ActiveRoute.fileName, chosen, RouteFileNameCapacity);
    return true;
}

bool LoadRoute(HWND owner) {
    ActiveRoute.count = 0;
    std::FILE* file = _wfopen(ActiveRoute.fileName, L"r");
    if (file == nullptr) {
        return RouteOff();
    }
    wchar_t piece[NameLength];
    while (ActiveRoute.count < MaxRoutePoints && ReadLinePiece(file, piece, NameLength)) {
        if (!IsSkippedLine(piece)) {
            ReadRouteName(piece);
        }
    }
    std::fclose(file);

    if (ActiveRoute.count > 0 && std::wcscmp(ActiveRoute.name[0], L"NO-ROUTE") == 0) {
        return RouteOff();
    }
    for (std::int32_t j = 0; j < ActiveRoute.count; ++j) {
        const std::int32_t index = FindWaypoint(ActiveRoute.name[j]);
        if (index < 0) {
            // Guidance is off before the box opens: the cycles that run
            // while it is open must not fly a half-loaded route.
            RouteOff();
            MessageBoxW(owner, ActiveRoute.name[j], L"Route error", MB_OK);
            return false;
        }
        ActiveRoute.waypoint[j] = index;
    }
    // Guidance needs a leg to fly.
    if (ActiveRoute.count < 2) {
        return RouteOff();
    }
    // Leg 1 is always the active leg or behind it, so it needs no length.
    for (std::int32_t j = 1; j < ActiveRoute.count - 1; ++j) {
        ActiveRoute.legLength[j + 1] =
            LegLength(ActiveRoute.waypoint[j], ActiveRoute.waypoint[j + 1]);
    }
    // A restored point beyond a route shortened since, or edited by hand,
    // would send guidance past the end of the route.
    if (ActiveRoute.nextPoint < 1) {
        ActiveRoute.nextPoint = 1;
    } else if (ActiveRoute.nextPoint > ActiveRoute.count - 1) {
        ActiveRoute.nextPoint = ActiveRoute.count - 1;
    }
    ActiveRoute.active = true;
    return true;
}

void ResetActiveRoute() {
    std::memset(&ActiveRoute, 0, sizeof ActiveRoute);
}
