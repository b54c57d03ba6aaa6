// The raster behind a device context. The device-context code (gdi.cpp)
// clips every line and rectangle before it reaches a target, so a target only
// ever sees coordinates close to its own size.
#pragma once

#include "platform/win_types.h"

class DrawTarget {
  public:
    virtual ~DrawTarget() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Fills columns left to right - 1 and rows top to bottom - 1.
    virtual void Fill(int left, int top, int right, int bottom, COLORREF colour) = 0;
    // A solid line of the given width; mixMode is R2_COPYPEN or R2_MASKPEN.
    virtual void Line(int x0, int y0, int x1, int y1, COLORREF colour, int width, int mixMode) = 0;
    // Black text on an opaque white background, top-left corner at (x, y).
    virtual void Text(int x, int y, const wchar_t* text, int length) = 0;
    virtual COLORREF Pixel(int x, int y) const = 0;
};

// Device contexts are slots of a fixed table bound to a target by a backend.
HDC CreateTargetDc(DrawTarget* target);
void ReleaseTargetDc(HDC dc);

// Number of pens and brushes that exist now (created and not deleted).
int LivePenCount();
int LiveBrushCount();
