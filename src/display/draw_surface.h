// The one drawing surface of the system: the slot holding the main window's
// device context, the screen size, one pen, two solid brushes, and the text
// cursor where the next line of text goes.
#pragma once

#include "platform/win_gdi.h"

#include <cstdint>

struct DrawSurfaceRecord {
    HDC* dc; // the slot, not its value: drawing uses what the slot holds at the time
    HWND window;
    std::int32_t screenWidth;  // client rectangle right + 1
    std::int32_t screenHeight; // client rectangle bottom + 1
    HPEN pen;
    HBRUSH backgroundBrush;
    HBRUSH fillBrush;
};

struct TextCursorRecord {
    std::int32_t x;
    std::int32_t y;
};

extern DrawSurfaceRecord DrawSurface;
extern TextCursorRecord TextCursor;

inline constexpr int SurfacePenWidth = 2;

void InitDrawSurface(HDC* dcSlot, HWND window);
void ReleaseDrawObjects();
void SetDrawColor(int r, int g, int b);
COLORREF MakeRgb(int r, int g, int b);
void MoveToScreen(int x, int y);
void LineToScreen(int x, int y);

// Back to the empty state of program start (no objects, no device context).
void ResetDrawSurface();
