/*
 * Keeps the state that all drawing shares: device context slot, screen size, pen, brushes and text
 * cursor. InitDrawSurface comes first, since the world-to-pixel mapping needs the screen size it
 * stores. SetDrawColor then replaces pen and fill brush together, and the move and line calls draw
 * with whichever pen was selected last.
 */
#include "display/draw_surface.h"

#include "platform/win_ui.h"

DrawSurfaceRecord DrawSurface{};
TextCursorRecord TextCursor{};

namespace {

HDC CurrentDc() {
    // Read through the slot on each call, so a device context obtained later is picked up without
    // another InitDrawSurface.
    return DrawSurface.dc != nullptr ? *DrawSurface.dc : nullptr;
}

void DeleteIfHeld(HGDIOBJ object) {
    if (object != nullptr) {
        DeleteObject(object);
    }
}

} // namespace

void InitDrawSurface(HDC* dcSlot, HWND window) {
    TextCursor = TextCursorRecord{1, 28};
    DrawSurface.dc = dcSlot;
    DrawSurface.window = window;
    RECT client{};
    GetClientRect(window, &client);
    DrawSurface.screenWidth = client.right + 1;
    DrawSurface.screenHeight = client.bottom + 1;

    HPEN pen = CreatePen(PS_SOLID, SurfacePenWidth, 0);
    HBRUSH background = CreateSolidBrush(0x00FFFFFF);
    HBRUSH fill = CreateSolidBrush(0);
    // The new pen is selected before the old one is deleted, because GDI does not delete a pen
    // that is still selected into a device context.
    SelectObject(CurrentDc(), pen);
    // Lasts until the first SetDrawColor, which switches to R2_COPYPEN.
    SetROP2(CurrentDc(), R2_MASKPEN);

    DeleteIfHeld(DrawSurface.pen);
    DeleteIfHeld(DrawSurface.backgroundBrush);
    DeleteIfHeld(DrawSurface.fillBrush);
    DrawSurface.pen = pen;
    DrawSurface.backgroundBrush = background;
    DrawSurface.fillBrush = fill;
}

void ReleaseDrawObjects() {
    DeleteIfHeld(DrawSurface.pen);
    DeleteIfHeld(DrawSurface.backgroundBrush);
    DeleteIfHeld(DrawSurface.fillBrush);
    // Forgotten at once, so that no later message deletes them a second time.
    DrawSurface.pen = nullptr;
    DrawSurface.backgroundBrush = nullptr;
    DrawSurface.fillBrush = nullptr;
}

COLORREF MakeRgb(int r, int g, int b) {
    // Red sits in the lowest byte: (0, 128, 0) gives 32768. Components must be 0 to 255, as a
    // larger one would carry into the next colour.
    return static_cast<COLORREF>(r + 256 * g + 65536 * b);
}

void SetDrawColor(int r, int g, int b) {
    const COLORREF penColour =
        static_cast<COLORREF>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
    HPEN pen = CreatePen(PS_SOLID, SurfacePenWidth, penColour);
    HBRUSH fill = CreateSolidBrush(MakeRgb(r, g, b));
    // Same order as in InitDrawSurface: select the new pen, then delete the old. The background
    // brush is left alone.
    SelectObject(CurrentDc(), pen);
    DeleteIfHeld(DrawSurface.pen);
    DeleteIfHeld(DrawSurface.fillBrush);
    DrawSurface.pen = pen;
    DrawSurface.fillBrush = fill;
    SetROP2(CurrentDc(), R2_COPYPEN);
}

void MoveToScreen(int x, int y) {
    MoveToEx(CurrentDc(), x, y, nullptr);
}

void LineToScreen(int x, int y) {
    LineTo(CurrentDc(), x, y);
}

void ResetDrawSurface() {
    ReleaseDrawObjects();
    DrawSurface = DrawSurfaceRecord{};
    TextCursor = TextCursorRecord{};
}
