/*
 * Defines the view scale, horizon row and screen rectangles, zero until they are set.
 */
#include "app/screen_layout.h"

float ViewScale = 0.0f;
std::int32_t HorizonRow = 0;
RECT ViewRect{};
RECT SkyRect{};
RECT GroundRect{};

void ResetScreenLayout() {
    ViewScale = 0.0f;
    HorizonRow = 0;
    ViewRect = RECT{};
    SkyRect = RECT{};
    GroundRect = RECT{};
}
