/*
 * Draws the recorded positions as one connected line. Each point is projected again on every call,
 * because the stored values are geographic and the view moves and turns with the aircraft.
 */
#include "display/track_trail.h"

#include "display/draw_surface.h"
#include "display/projection.h"
#include "display/world_window.h"
#include "flightlog/raw_data.h"

namespace {

constexpr int TrailWindow = 718;

} // namespace

void DrawTrail() {
    const int n = TrackTrail.count;
    if (n <= 3) {
        return;
    }
    // Points 0 and 1 are never drawn; past 720 points the newest 718 are.
    const int first = n > 720 ? n - TrailWindow : 2;
    SetDrawColor(255, 0, 0);
    ProjectHeadingUp(TrackTrail.longitude[first], TrackTrail.latitude[first]);
    MoveToWorld(ProjectedPoint.x, ProjectedPoint.y);
    for (int j = first + 1; j < n; ++j) {
        ProjectHeadingUp(TrackTrail.longitude[j], TrackTrail.latitude[j]);
        LineToWorld(ProjectedPoint.x, ProjectedPoint.y);
    }
}
