/*
 * Draws the route over the heading-up view in one pass over its points, in route order. Each point
 * is projected into the shared RotatedPoint and ProjectedPoint, and lines continue from the
 * current drawing position, so the order of moves and lines matters. Label distances start from
 * the distanceToNext that SequenceLeg stores and grow by the leg lengths from LoadRoute.
 */
#include "guidance/route_display.h"

#include "app/navigation_cycle.h"
#include "display/draw_surface.h"
#include "display/projection.h"
#include "display/text_output.h"
#include "display/world_window.h"
#include "flightlog/airborne.h"
#include "flightlog/takeoff_landing.h"
#include "gps/aircraft_state.h"
#include "gps/gga_fix.h"
#include "guidance/route_guard.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "platform/win_crt.h"
#include "shared/truncate.h"

#include <cmath>
#include <cstdint>
#include <cwchar>

namespace {

constexpr double CorridorHalfWidth = 1.0 / 240.0; // degrees, a quarter of a mile
constexpr int ValueCapacity = 12;

float Beside(float x, double offset) {
    return static_cast<float>(static_cast<double>(x) + offset);
}

void ProjectRoutePoint(int k) {
    const int waypoint = ActiveRoute.waypoint[k];
    ProjectHeadingUp(WaypointTable.longitude[waypoint], WaypointTable.latitude[waypoint]);
}

// The arrival time on the receiver's clock at the present ground speed; the
// distance instead when there is no speed or the time does not fit.
void FormatValue(float distance, wchar_t* value) {
    if (Airborne && AircraftState.groundSpeed > 0.0f) {
        const float start = static_cast<float>(static_cast<std::uint32_t>(GgaFix.timeOfDay));
        // 30 miles at 120 knots add 900 seconds: 36000 becomes 36900, which is 10:15.
        const float arrival = start + distance * 3600.0f / AircraftState.groundSpeed;
        // A very low speed can push the sum past the 32-bit integer range, so it is tested before
        // the conversion.
        if (std::isfinite(arrival) && arrival < 2147483648.0f && arrival > -2147483648.0f) {
            FormatHoursMinutes(TruncateToInt(arrival));
            // Copied out because DrawLabel reuses LabelText for the name.
            std::wcsncpy(value, LabelText, ValueCapacity - 1);
            value[ValueCapacity - 1] = L'\0';
            return;
        }
    }
    _snwprintf(value, ValueCapacity, L" D %5.1f", static_cast<double>(distance));
}

void DrawLabel(int k, const ViewPoint& point, float distance) {
    wchar_t value[ValueCapacity];
    FormatValue(distance, value);
    SetTextCursor(OffsetPixel(MapX(point.x), 5), OffsetPixel(MapY(point.y), -6));
    _snwprintf(LabelText, 12, L"%ls", ActiveRoute.name[k]);
    std::wcsncat(LabelText, value, LabelTextCapacity - 1 - std::wcslen(LabelText));
    DrawTextLine(LabelText);
}

} // namespace

void DrawRoute() {
    if (!RouteIsUsable()) {
        return;
    }
    const int n = ActiveRoute.nextPoint;
    SetDrawColor(0, 0, 0);
    ProjectRoutePoint(0);
    MoveToWorld(ProjectedPoint.x, ProjectedPoint.y);
    // The loop starts at 1, so when the first leg is active its start point comes from here.
    ViewPoint from = RotatedPoint;
    ViewPoint leftEnd{};
    ViewPoint rightEnd{};
    float distance = 0.0f;

    for (int k = 1; k < ActiveRoute.count; ++k) {
        ProjectRoutePoint(k);
        const ViewPoint rotated = RotatedPoint;
        // A copy, since the corridor projections below overwrite ProjectedPoint.
        const ViewPoint projected = ProjectedPoint;
        if (k == n - 1) {
            from = rotated;
        }
        if (k == n) {
            distance = ActiveRoute.distanceToNext;
            // The corridor ends beside the next point, also when the
            // corridor itself is not drawn: the continuation starts there.
            ProjectPerspective(Beside(rotated.x, -CorridorHalfWidth), rotated.y);
            leftEnd = ProjectedPoint;
            ProjectPerspective(Beside(rotated.x, CorridorHalfWidth), rotated.y);
            rightEnd = ProjectedPoint;
            // The second test also keeps the divisor below above zero. With from at (0, -0.1) and
            // the next point at (0.2, 0.3), x0 is 0.2 * 0.1 / 0.4 = 0.05; when from lies ahead of
            // the aircraft, the leg is extended back to the abeam line.
            if (rotated.y > 0.0f && rotated.y > from.y) {
                // Where the leg crosses the aircraft's abeam line.
                const float x0 =
                    from.x + (rotated.x - from.x) * (0.0f - from.y) / (rotated.y - from.y);
                MoveToWorld(Beside(x0, -CorridorHalfWidth), 0.0f);
                LineToWorld(leftEnd.x, leftEnd.y);
                MoveToWorld(Beside(x0, CorridorHalfWidth), 0.0f);
                LineToWorld(rightEnd.x, rightEnd.y);
            }
        } else if (k == n + 1) {
            MoveToWorld(leftEnd.x, leftEnd.y);
            ProjectPerspective(Beside(rotated.x, -CorridorHalfWidth), rotated.y);
            LineToWorld(ProjectedPoint.x, ProjectedPoint.y);
            MoveToWorld(rightEnd.x, rightEnd.y);
            ProjectPerspective(Beside(rotated.x, CorridorHalfWidth), rotated.y);
            LineToWorld(ProjectedPoint.x, ProjectedPoint.y);
            // Returns to the centre line, where the plain legs that follow start.
            MoveToWorld(projected.x, projected.y);
        } else {
            LineToWorld(projected.x, projected.y);
        }
        if (k > n) {
            // Here k is at least 2, the first leg whose length the loader stores. With 12 miles to
            // the next point and a following leg of 8, the label after it gets 20.
            distance = distance + ActiveRoute.legLength[k];
        }
        if (k >= n) {
            DrawLabel(k, projected, distance);
        }
    }
}
