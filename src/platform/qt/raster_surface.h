// The raster behind a window's device context: a 32-bit image the size of
// the client area. Lines, fills and text are written straight into the image,
// text from glyphs that Qt renders once in the view font, so a cycle's many
// lines and labels neither stroke paths nor lay out text nor allocate. Qt's
// painter draws only characters beyond Latin-1. Shared by
// the real and the test backend, so both draw the same pixels.
#pragma once

#include "platform/draw_target.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdint>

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
    // Grows with every drawing call: the same count, the same pixels.
    std::uint64_t Writes() const { return writes_; }
    // Height of a text line in pixels.
    int TextHeight() const { return textHeight_; }
    // The view font's glyph of a Latin-1 character as the raster draws it:
    // its advance, and per row of the line a mask with bit i set where
    // column i is black.
    int GlyphAdvance(wchar_t c) const;
    std::uint32_t GlyphRow(wchar_t c, int row) const;

    // The image's pixels for direct writing.
    struct Pixels {
        QRgb* bits;
        qsizetype stride; // pixels from one row to the next
        int width;
        int height;
    };

  private:
    static constexpr int GlyphCount = 256; // Latin-1; other characters are laid out by Qt
    static constexpr int MaxGlyphWidth = 32;
    static constexpr int MaxGlyphHeight = 32;

    struct Glyph {
        int advance;
        std::uint32_t rows[MaxGlyphHeight]; // bit i set: black at column i
    };

    QPainter& Painter();
    void RenderGlyphs();
    Pixels Writable();
    static void FillPixels(const Pixels& pixels, int left, int top, int right, int bottom,
                           QRgb colour);
    void DrawGlyph(const Pixels& pixels, const Glyph& glyph, int x, int y) const;

    // The painter for characters beyond Latin-1; closed before the image is
    // read or written directly.
    mutable QImage image_;
    mutable QPainter painter_;
    QFont font_;
    int width_;
    int height_;
    Pixels pixels_{};
    mutable bool pixelsFetched_ = false;
    std::uint64_t writes_ = 0;
    int textHeight_ = 0;
    int textAscent_ = 0;
    Glyph glyphs_[GlyphCount];
};

// The small, crisp font of the view: DejaVu Sans from the system's fonts,
// without smoothing. Needs a running QGuiApplication.
QFont ViewFont();
