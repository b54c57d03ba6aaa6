/*
 * Goes through the zone table and draws each zone close to the aircraft as a closed line. A zone
 * passes the distance test first, then gets its colour from the aircraft's altitude, and then has
 * its vertices projected one by one into the current view.
 */
#include "display/zone_outlines.h"

#include "display/draw_surface.h"
#include "display/projection.h"
#include "display/world_window.h"
#include "gps/aircraft_state.h"
#include "navdb/zone_file.h"

#include <cmath>

namespace {

constexpr double LatitudeReach = 1.0;
constexpr double LongitudeReach = 2.0;

// Only the first vertex decides, in plain degrees.
bool IsNear(const ZoneRecord& zone) {
    const float north = zone.latitude[0] - AircraftState.latitude;
    const float east = zone.longitude[0] - AircraftState.longitude;
    // Both limits are inclusive. With the aircraft at 50 north, 10 east, a first vertex at 51
    // north, 12 east still counts as near.
    return std::fabs(static_cast<double>(north)) <= LatitudeReach &&
           std::fabs(static_cast<double>(east)) <= LongitudeReach;
}

void SetZoneColour(const ZoneRecord& zone) {
    const float altitude = AircraftState.altitudeFeet;
    // Floor and ceiling themselves belong to the band: for 1000 to 3000, altitude 999 gives blue,
    // 1000 and 3000 give red, and 3001 gives black.
    if (static_cast<float>(zone.ceiling) < altitude) {
        SetDrawColor(0, 0, 0); // above the zone
    } else if (static_cast<float>(zone.floor) > altitude) {
        SetDrawColor(0, 0, 255); // below it
    } else {
        SetDrawColor(255, 0, 0); // inside its band
    }
}

} // namespace

void DrawZones() {
    for (int z = 0; z < ZoneTable.count; ++z) {
        const ZoneRecord& zone = ZoneTable.zone[z];
        if (!IsNear(zone)) {
            continue;
        }
        SetZoneColour(zone);
        const int n = zone.vertexCount;
        if (n <= 0) {
            continue;
        }
        // From the last vertex round to it again: a closed outline.
        ProjectHeadingUp(zone.longitude[n - 1], zone.latitude[n - 1]);
        MoveToWorld(ProjectedPoint.x, ProjectedPoint.y);
        for (int j = 0; j < n; ++j) {
            ProjectHeadingUp(zone.longitude[j], zone.latitude[j]);
            LineToWorld(ProjectedPoint.x, ProjectedPoint.y);
        }
    }
}
