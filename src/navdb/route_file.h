// The active route: the route file chosen in the open-file dialog, its points
// looked up in the waypoint table, the leg lengths, and the point being flown
// to.
#pragma once

#include "navdb/waypoint_file.h"
#include "platform/win_types.h"

#include <cstdint>

inline constexpr int MaxRoutePoints = 100;
// The file dialog's limit, so that every path it returns fits.
inline constexpr int RouteFileNameCapacity = 260;

struct ActiveRouteRecord {
    std::int32_t count;
    std::int32_t waypoint[MaxRoutePoints]; // index in WaypointTable of route point k
    // Element k: nautical miles of leg k, from point k - 1 to point k; stored
    // for k = 2 to count - 1 only.
    float legLength[MaxRoutePoints];
    wchar_t name[MaxRoutePoints][NameLength];
    // The point being flown to; the active leg runs from point nextPoint - 1.
    // 0 asks the loader for the first leg.
    std::int32_t nextPoint;
    float distanceToNext; // nautical miles to point nextPoint
    wchar_t fileName[RouteFileNameCapacity];
    bool active; // route guidance is on
};

extern ActiveRouteRecord ActiveRoute;

// The index in WaypointTable of the first waypoint of that name, or -1.
std::int32_t FindWaypoint(const wchar_t* name);

// Shows the open-file dialog for "B*.txt" route files. True, with the chosen
// path in ActiveRoute.fileName, when a file was chosen; false, with the name
// left as it was, when the dialog is cancelled or fails.
bool ChooseRouteFile(HWND owner);

// Loads the route file named by ActiveRoute.fileName and switches guidance
// on. A file that cannot be opened, a first name NO-ROUTE, a name without a
// waypoint (shown in a "Route error" box owned by owner) or fewer than two
// points switch guidance off and give false. A nextPoint of 0 becomes 1;
// any other is kept within 1 to count - 1.
bool LoadRoute(HWND owner);

// Back to program start: no route, all zero.
void ResetActiveRoute();
