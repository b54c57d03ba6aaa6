/*
 * Measures how far the aircraft is from the route's next point, writes that point's name and
 * distance, then decides whether to move on to the following leg. Distances are compared as
 * squares, and a root is taken just for the value shown. The results stay in ActiveRoute, where
 * DrawRoute picks up distanceToNext and nextPoint.
 */
#include "guidance/leg_sequencing.h"

#include "app/navigation_cycle.h"
#include "display/text_output.h"
#include "gps/aircraft_state.h"
#include "guidance/route_guard.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "platform/win_crt.h"

#include <cmath>
#include <cwchar>

namespace {

// North difference squared plus east difference squared, in the flat frame
// of the aircraft's latitude.
float SquaredDistance(float latitude1, float longitude1, float latitude2, float longitude2) {
    const float c = AircraftState.cosLatitude;
    const float north = latitude1 - latitude2;
    const float east = longitude1 - longitude2;
    return north * north + east * east * c * c;
}

void ShowNextPoint(int to) {
    wchar_t line[LabelTextCapacity];
    _snwprintf(line, 12, L"%ls ", WaypointTable.name[to]);
    _snwprintf(LabelText, 12, L"D%5.1f", static_cast<double>(ActiveRoute.distanceToNext));
    std::wcsncat(line, LabelText, LabelTextCapacity - 1 - std::wcslen(line));
    SetTextCursor(0, 240);
    DrawTextLine(line);
}

} // namespace

void SequenceLeg() {
    if (!RouteIsUsable()) {
        return;
    }
    const int from = ActiveRoute.waypoint[ActiveRoute.nextPoint - 1];
    const int to = ActiveRoute.waypoint[ActiveRoute.nextPoint];
    const float latitude = AircraftState.latitude;
    const float longitude = AircraftState.longitude;
    const float fromLat = WaypointTable.latitude[from];
    const float fromLon = WaypointTable.longitude[from];
    const float toLat = WaypointTable.latitude[to];
    const float toLon = WaypointTable.longitude[to];

    const float fromSquared = SquaredDistance(latitude, longitude, fromLat, fromLon);
    const float toSquared = SquaredDistance(toLat, toLon, latitude, longitude);
    // All three sides use the aircraft's cosine, so they form one flat triangle and can be
    // compared.
    const float legSquared = SquaredDistance(toLat, toLon, fromLat, fromLon);

    ActiveRoute.distanceToNext =
        static_cast<float>(std::sqrt(static_cast<double>(toSquared)) * 60.0);
    ShowNextPoint(to);

    // Beyond the perpendicular to the leg through the next point: the angle
    // there exceeds 90 degrees.
    if (fromSquared > toSquared + legSquared && ActiveRoute.nextPoint < ActiveRoute.count - 1) {
        // With a leg from 0 to 1 degree north and the aircraft at 1.1, 1.21 exceeds 0.01 + 1 and
        // the leg advances; at 0.9 it does not. distanceToNext keeps the passed point's distance
        // until the next call.
        ++ActiveRoute.nextPoint;
    }
}
