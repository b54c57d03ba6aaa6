// The view scale and the fixed screen layout: the view, split at the horizon
// row into the sky band above and the ground band below, and the zoom
// commands that halve and double the scale.
#pragma once

#include "platform/win_types.h"

#include <cstdint>

// Zoom value; 0 until Start sets it to 8.
extern float ViewScale;
extern std::int32_t HorizonRow;
extern RECT ViewRect;
extern RECT SkyRect;
extern RECT GroundRect;

inline constexpr float StartViewScale = 8.0f;

// The world window and the horizon row from ViewScale.
void SetViewFromScale();
// Handlers of the "+" and "--" buttons.
void OnZoomIn();
void OnZoomOut();

void ResetViewScale();
