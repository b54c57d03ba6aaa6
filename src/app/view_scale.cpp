/*
 * Derives the world window and the horizon row from the single number ViewScale. The zoom handlers
 * change that number and then call SetViewFromScale, so window and row stay in step with it.
 */
#include "app/view_scale.h"

#include "display/world_window.h"

float ViewScale = 0.0f;
std::int32_t HorizonRow = 0;
RECT ViewRect{};
RECT SkyRect{};
RECT GroundRect{};

void SetViewFromScale() {
    // Before Start the scale is 0 and the window would have no height.
    if (ViewScale == 0.0f) {
        return;
    }
    const float s = ViewScale;
    const float a = (-s) / 60.0f;
    const float xMin = a / 2.0f;
    const float yMin = a / 10.0f;
    const float xMax = (s / 60.0f) / 2.0f;
    const float yMax = ((s * 9.0f) / 60.0f) / 10.0f;
    SetWorldWindow(xMin, yMin, xMax, yMax);
    const float h = static_cast<float>(static_cast<double>(s) * 0.8 / 60.0);
    // Must follow SetWorldWindow, because MapY reads the new window. At scale 8 it spans -0.0133
    // to 0.12 and h is 0.1067, nine tenths of the way up; the scale cancels out, so zooming leaves
    // the horizon in place.
    HorizonRow = MapY(h);
}

void OnZoomIn() {
    // From 8 the halving runs 4, 2, 1, 0.5 and stops there.
    if (static_cast<double>(ViewScale) > 0.5) {
        ViewScale = ViewScale / 2.0f;
    }
    SetViewFromScale();
}

void OnZoomOut() {
    ViewScale = ViewScale * 2.0f;
    SetViewFromScale();
}

void ResetViewScale() {
    ViewScale = 0.0f;
    HorizonRow = 0;
    ViewRect = RECT{};
    SkyRect = RECT{};
    GroundRect = RECT{};
}
