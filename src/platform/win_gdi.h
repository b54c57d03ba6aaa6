// Drawing services of the platform layer: pens, brushes, mix modes, lines,
// rectangle fills and text on a window's device context.
#pragma once

#include "platform/win_types.h"

inline constexpr int PS_SOLID = 0;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_COPYPEN = 13;

constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int SetROP2(HDC dc, int mode);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* clip, const wchar_t* text,
                 UINT length, const int* spacing);
