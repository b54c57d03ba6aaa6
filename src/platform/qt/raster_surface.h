// The raster behind a window's device context: a 32-bit image the size of
// the client area, drawn with QPainter. Shared by the real and the test
// backend, so both draw the same pixels.
#pragma once

#include "platform/draw_target.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

class RasterSurface : public DrawTarget {
  public:
    RasterSurface(int width, int height);

    int Width() const override;
    int Height() const override;
    void Fill(int left, int top, int right, int bottom, COLORREF colour) override;
    void Line(int x0, int y0, int x1, int y1, COLORREF colour, int width, int mixMode) override;
    void Text(int x, int y, const wchar_t* text, int length) override;
    COLORREF Pixel(int x, int y) const override;

    // The image as drawn so far (ends the painting in progress).
    const QImage& Image() const;

  private:
    QPainter& Painter();

    // One painter stays open across operations, since opening one per line
    // costs more than the line; reading the image closes it.
    mutable QImage image_;
    mutable QPainter painter_;
    QFont font_;
    QFontMetrics metrics_;
};

// The small, crisp font of the view: DejaVu Sans from the system's fonts,
// without smoothing. Needs a running QGuiApplication.
QFont ViewFont();
