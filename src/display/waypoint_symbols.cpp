/*
 * Draws the waypoints that lie ahead of the aircraft. ProjectHeadingUp supplies both tests and
 * position: RotatedPoint tells whether a point is ahead and near, ProjectedPoint gives its pixel.
 * The waypoint's kind then selects a named square, an obstacle spike or a runway outline. Black is
 * the resting colour: DrawAllWaypoints sets it once, and the helpers that change it put it back.
 */
#include "display/waypoint_symbols.h"

#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "display/projection.h"
#include "display/text_output.h"
#include "display/world_window.h"
#include "gps/aircraft_state.h"
#include "navdb/waypoint_file.h"
#include "shared/truncate.h"

#include <cstdint>

namespace {

constexpr double RunwayRange = 1.0 / 12.0; // degrees ahead, five nautical miles
// In degrees of latitude, about 30 metres to each side.
constexpr double RunwayHalfWidth = 0.00027;
constexpr float ObstacleRange = 500.0f;
constexpr float ObstacleWarning = 250.0f;
constexpr int SymbolHalfSize = 3;

void DrawPlainSymbol(int index, std::int32_t px, std::int32_t py) {
    // Drawn in pixels rather than world units, so the square keeps its size at every zoom and
    // distance.
    MoveToScreen(OffsetPixel(px, SymbolHalfSize), OffsetPixel(py, SymbolHalfSize));
    LineToScreen(OffsetPixel(px, -SymbolHalfSize), OffsetPixel(py, SymbolHalfSize));
    LineToScreen(OffsetPixel(px, -SymbolHalfSize), OffsetPixel(py, -SymbolHalfSize));
    LineToScreen(OffsetPixel(px, SymbolHalfSize), OffsetPixel(py, -SymbolHalfSize));
    LineToScreen(OffsetPixel(px, SymbolHalfSize), OffsetPixel(py, SymbolHalfSize));
    SetTextCursor(OffsetPixel(px, 5), OffsetPixel(py, -6));
    DrawTextLine(WaypointTable.name[index]);
}

float ShiftedAcross(float x, double offset) {
    return static_cast<float>(static_cast<double>(x) + offset);
}

// The runway as a quadrilateral through points beside its two ends, offset
// across the view.
void DrawRunway(int index) {
    SetDrawColor(192, 192, 192);
    ProjectHeadingUp(WaypointTable.runwayLon1[index], WaypointTable.runwayLat1[index]);
    // Copied because the next projection overwrites RotatedPoint. The rotated point is kept, not
    // the projected one, so that the width is added before the perspective and the nearer end
    // comes out wider.
    const ViewPoint end1 = RotatedPoint;
    ProjectHeadingUp(WaypointTable.runwayLon2[index], WaypointTable.runwayLat2[index]);
    const ViewPoint end2 = RotatedPoint;

    ProjectPerspective(ShiftedAcross(end1.x, -RunwayHalfWidth), end1.y);
    const ViewPoint c1 = ProjectedPoint;
    ProjectPerspective(ShiftedAcross(end2.x, -RunwayHalfWidth), end2.y);
    const ViewPoint c2 = ProjectedPoint;
    ProjectPerspective(ShiftedAcross(end2.x, RunwayHalfWidth), end2.y);
    const ViewPoint c3 = ProjectedPoint;
    ProjectPerspective(ShiftedAcross(end1.x, RunwayHalfWidth), end1.y);
    const ViewPoint c4 = ProjectedPoint;

    // The corners go up one side and down the other, so the outline closes without crossing
    // itself.
    MoveToWorld(c1.x, c1.y);
    LineToWorld(c2.x, c2.y);
    LineToWorld(c3.x, c3.y);
    LineToWorld(c4.x, c4.y);
    LineToWorld(c1.x, c1.y);
    SetDrawColor(0, 0, 0);
}

// The row of the spike's tip: the fraction h / A of the way from the base up
// to the horizon, or above the horizon for a top at or above the aircraft.
std::int32_t ObstacleTopRow(float top, float altitude, std::int32_t py) {
    // Subtracted in 64 bits, since py can be a far-off pixel near the limits of 32 bits.
    const float baseToHorizon = static_cast<float>(std::int64_t{py} - HorizonRow);
    if (top < altitude) {
        if (altitude == 0.0f) {
            return py; // no altitude to compare with: a spike of zero height
        }
        // With the horizon at row 27, the base at 127, a top of 750 and an altitude of 1000, the
        // tip is at 27 + 0.25 * 100 = 52, three quarters of the way up.
        return TruncateToInt(static_cast<float>(HorizonRow) +
                             (1.0f - top / altitude) * baseToHorizon);
    }
    // The tip rises above the horizon by a tenth of the base's distance from it: row 17 for the
    // same base and horizon.
    return TruncateToInt(static_cast<double>(HorizonRow) -
                         static_cast<double>(baseToHorizon) * 0.1);
}

void DrawObstacle(int index, std::int32_t px, std::int32_t py) {
    const float top = WaypointTable.elevation[index];
    const float altitude = AircraftState.altitudeFeet;
    // At altitude 1000 a top of 500 or less is skipped, one up to 750 is drawn in the caller's
    // black and a higher one in red. Written as a negation so that a NaN is skipped too.
    if (!(top > altitude - ObstacleRange)) {
        return;
    }
    if (top > altitude - ObstacleWarning) {
        SetDrawColor(255, 0, 0);
    }
    const std::int32_t tip = ObstacleTopRow(top, altitude, py);
    MoveToScreen(OffsetPixel(px, SymbolHalfSize), py);
    LineToScreen(px, tip);
    LineToScreen(OffsetPixel(px, -SymbolHalfSize), py);
    SetDrawColor(0, 0, 0);
}

} // namespace

void DrawAllWaypoints() {
    SetDrawColor(0, 0, 0);
    for (int i = 0; i < WaypointTable.count; ++i) {
        DrawWaypointSymbol(i);
    }
}

void DrawWaypointSymbol(int index) {
    ProjectHeadingUp(WaypointTable.longitude[index], WaypointTable.latitude[index]);
    if (!(RotatedPoint.y > 0.0f)) {
        return; // abeam or behind
    }
    // Taken before any helper runs, because DrawRunway projects other points and overwrites
    // ProjectedPoint.
    const std::int32_t px = MapX(ProjectedPoint.x);
    const std::int32_t py = MapY(ProjectedPoint.y);
    switch (WaypointTable.kind[index]) {
    case WaypointKindAirfield:
        // The range is measured along the track only, not sideways. The index is checked before
        // the runway entry is read, and an airfield without a positive runway latitude falls back
        // to the plain symbol.
        if (static_cast<double>(RotatedPoint.y) < RunwayRange && index < MaxRunways &&
            WaypointTable.runwayLat1[index] > 0.0f) {
            DrawRunway(index);
            return;
        }
        DrawPlainSymbol(index, px, py);
        return;
    case WaypointKindObstacle:
        DrawObstacle(index, px, py);
        return;
    default:
        DrawPlainSymbol(index, px, py);
        return;
    }
}
