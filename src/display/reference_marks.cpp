/*
 * Draws the marks tied to the aircraft itself, around the world origin where the aircraft always
 * sits. The cross is sized from the world window, while the dashes are sized from ground speed and
 * go through the perspective, so both need the window and scale set first.
 */
#include "display/reference_marks.h"

#include "display/draw_surface.h"
#include "display/projection.h"
#include "display/world_window.h"
#include "gps/aircraft_state.h"

namespace {

// A fraction of a world window size, so the cross keeps its size on screen.
float PartOf(int numerator, float size) {
    return static_cast<float>(static_cast<double>(numerator) / 250.0 * static_cast<double>(size));
}

} // namespace

void DrawReferenceCross() {
    switch (AircraftState.fixState) {
    case FixStateInitial:
        SetDrawColor(255, 255, 255);
        break;
    case FixStateLost:
        SetDrawColor(255, 0, 0);
        break;
    case FixStateValid:
        SetDrawColor(0, 128, 0);
        break;
    // Any other state keeps the colour left by the previous drawing.
    default:
        break;
    }
    // The arms reach 5/250 of the height ahead and 15/250 behind. The window ends 25/250 behind
    // the origin, so the whole cross stays visible.
    MoveToWorld(0.0f, PartOf(5, ViewWindow.height));
    LineToWorld(0.0f, PartOf(-15, ViewWindow.height));
    MoveToWorld(PartOf(-10, ViewWindow.width), 0.0f);
    LineToWorld(PartOf(10, ViewWindow.width), 0.0f);
}

void DrawPitchMarks() {
    const float step =
        static_cast<float>(static_cast<double>(AircraftState.groundSpeed * 5.0f) / 3600.0);
    SetDrawColor(0, 128, 0);
    // Three dashes with equal gaps: 1 to 2, 3 to 4 and 5 to 6 steps ahead. A ground speed of 72
    // gives a step of 0.1, so the first runs from 0.1 to 0.2 before the perspective shortens it.
    for (int k = 1; k <= 5; k += 2) {
        ProjectPerspective(0.0f, static_cast<float>(k) * step);
        MoveToWorld(ProjectedPoint.x, ProjectedPoint.y);
        ProjectPerspective(0.0f, static_cast<float>(k + 1) * step);
        LineToWorld(ProjectedPoint.x, ProjectedPoint.y);
    }
}
