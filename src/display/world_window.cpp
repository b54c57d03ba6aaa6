/*
 * Maps world points to pixels by their fraction of the window's width and height, scaled to the
 * screen size in DrawSurface. SetWorldWindow must have been given a window with non-zero width and
 * height, because both mappings divide by them.
 */
#include "display/world_window.h"

#include "display/draw_surface.h"
#include "shared/truncate.h"

ViewWindowRecord ViewWindow{};

void SetWorldWindow(float xMin, float yMin, float xMax, float yMax) {
    ViewWindow.xMin = xMin;
    ViewWindow.yMin = yMin;
    ViewWindow.xMax = xMax;
    ViewWindow.yMax = yMax;
    ViewWindow.width = xMax - xMin;
    ViewWindow.height = yMax - yMin;
}

// Points far outside the window give pixels far outside the screen; the
// conversions saturate and the raster clips them.
std::int32_t MapX(float x) {
    const float t = (x - ViewWindow.xMin) / ViewWindow.width;
    const float p = t * static_cast<float>(DrawSurface.screenWidth);
    return TruncateToInt(p);
}

std::int32_t MapY(float y) {
    const float t = (y - ViewWindow.yMin) / ViewWindow.height;
    const float p = t * static_cast<float>(DrawSurface.screenHeight);
    // Rows count downwards while y grows upwards, so yMin maps to the screen height and yMax to
    // row 0. The subtraction is done in 64 bits because an extreme p could overflow 32.
    const std::int64_t row = std::int64_t{DrawSurface.screenHeight} - TruncateToInt(p);
    return TruncateToInt(static_cast<double>(row));
}

void MoveToWorld(float x, float y) {
    const std::int32_t px = MapX(x);
    const std::int32_t py = MapY(y);
    MoveToScreen(px, py);
    // Text drawn next starts at this point; LineToWorld leaves the text cursor alone.
    TextCursor.x = px;
    TextCursor.y = py;
}

void LineToWorld(float x, float y) {
    LineToScreen(MapX(x), MapY(y));
}

void ResetWorldWindow() {
    ViewWindow = ViewWindowRecord{};
}
