/*
 * Draws lines, filled rectangles and text into a 32-bit image, mostly by writing its pixels
 * directly. Writable hands out the pixel pointer for that, Painter a QPainter for characters
 * beyond Latin-1; the two must not be mixed, so Writable ends an active painter first, and Image
 * does the same before it hands the image out. Latin-1 characters are drawn once by Qt at
 * construction and kept as bit masks, which DrawGlyph copies from then on.
 */
#include "platform/qt/raster_surface.h"

#include "platform/win_gdi.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

#include <bit>

namespace {

constexpr int ViewFontPixelSize = 10;
constexpr const char* ViewFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// COLORREF has red in the lowest byte and QRgb has blue there, so 0x000000FF becomes 0xFFFF0000.
QRgb RgbOf(COLORREF colour) {
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

QFont ViewFont() {
    static QString family;
    // The family is kept, so the font file is loaded once per process. If it cannot be loaded, the
    // list is empty and the font is asked for by name.
    if (family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(ViewFontFile));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        family = families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }
    QFont font(family);
    font.setPixelSize(ViewFontPixelSize);
    // Without smoothing a pixel is either ink or background, which suits masks of one bit per
    // pixel.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    return font;
}

RasterSurface::RasterSurface(int width, int height)
    : image_(width, height, QImage::Format_RGB32), font_(ViewFont()), width_(width),
      height_(height) {
    image_.fill(Qt::white);
    RenderGlyphs();
}

// Each Latin-1 character once, black on white, kept as a bit mask.
void RasterSurface::RenderGlyphs() {
    const QFontMetrics metrics(font_);
    // The height is capped to the cell, since the loops below read that many rows of it.
    textHeight_ = metrics.height() < MaxGlyphHeight ? metrics.height() : MaxGlyphHeight;
    textAscent_ = metrics.ascent();
    QImage cell(MaxGlyphWidth, MaxGlyphHeight, QImage::Format_RGB32);
    for (int c = 0; c < GlyphCount; ++c) {
        Glyph& glyph = glyphs_[c];
        glyph = Glyph{};
        const QString text(QChar(static_cast<char16_t>(c)));
        // Control characters get no advance and so no mask: Text passes over them without moving.
        const int advance = c < 32 ? 0 : metrics.horizontalAdvance(text);
        glyph.advance = advance < MaxGlyphWidth ? advance : MaxGlyphWidth;
        if (glyph.advance == 0) {
            continue;
        }
        cell.fill(Qt::white);
        {
            QPainter painter(&cell);
            painter.setFont(font_);
            painter.setPen(Qt::black);
            painter.drawText(0, textAscent_, text);
        }
        for (int row = 0; row < textHeight_; ++row) {
            const auto* pixels = reinterpret_cast<const QRgb*>(cell.constScanLine(row));
            for (int column = 0; column < glyph.advance; ++column) {
                // Bit 0 is the leftmost column: ink in columns 0 and 2 gives 0b101.
                if (qGray(pixels[column]) < 128) {
                    glyph.rows[row] |= std::uint32_t{1} << column;
                }
            }
        }
    }
}

QPainter& RasterSurface::Painter() {
    // Counts requests to write, whether or not they change a pixel; Writable counts in the same
    // way.
    ++writes_;
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setFont(font_);
    }
    return painter_;
}

// A caller may keep a copy that shares the pixels: the next write fetches
// them again, which detaches.
const QImage& RasterSurface::Image() const {
    if (painter_.isActive()) {
        painter_.end();
    }
    pixelsFetched_ = false;
    return image_;
}

int RasterSurface::Width() const {
    return width_;
}
int RasterSurface::Height() const {
    return height_;
}

// The image's pixels for direct writing, fetched again only after the
// painter or a reader has had the image: each accessor of QImage checks for
// a detach, too dear inside pixel loops and even once per line.
RasterSurface::Pixels RasterSurface::Writable() {
    ++writes_;
    // The painter may have moved the image to new memory, so the pointer kept from before it is no
    // longer to be relied on.
    if (painter_.isActive()) {
        painter_.end();
        pixelsFetched_ = false;
    }
    if (!pixelsFetched_) {
        pixels_.bits = reinterpret_cast<QRgb*>(image_.bits());
        pixels_.stride = image_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
        pixels_.width = image_.width();
        pixels_.height = image_.height();
        pixelsFetched_ = true;
    }
    return pixels_;
}

void RasterSurface::FillPixels(const Pixels& pixels, int left, int top, int right, int bottom,
                               QRgb colour) {
    // Right and bottom are exclusive. A rectangle outside the image, or with left not below right,
    // leaves the loops nothing to do.
    left = left < 0 ? 0 : left;
    top = top < 0 ? 0 : top;
    right = right > pixels.width ? pixels.width : right;
    bottom = bottom > pixels.height ? pixels.height : bottom;
    for (int y = top; y < bottom; ++y) {
        QRgb* row = pixels.bits + y * pixels.stride;
        for (int x = left; x < right; ++x) {
            row[x] = colour;
        }
    }
}

void RasterSurface::Fill(int left, int top, int right, int bottom, COLORREF colour) {
    FillPixels(Writable(), left, top, right, bottom, RgbOf(colour));
}

namespace {

// One step of a line: the span across the major axis, clipped to the image
// unless the whole line is known to lie inside it.
template <bool AlongX, bool Mask, bool Clip>
void PaintLine(const RasterSurface::Pixels& pixels, int x, int y, int stepX, int stepY, int dx,
               int dy, int steps, int spanFrom, int spanTo, QRgb pen) {
    // error starts at half the major length and loses the minor length per step; below zero, the
    // line moves one pixel sideways. From (0,0) to (4,2) it runs 2, 0, -2 (back to 2), 0, -2 and
    // paints (0,0), (1,0), (2,1), (3,1).
    int error = (AlongX ? dx : dy) / 2;
    for (int i = 0; i < steps; ++i) {
        for (int offset = spanFrom; offset < spanTo; ++offset) {
            const int px = AlongX ? x : x + offset;
            const int py = AlongX ? y + offset : y;
            if (Clip && (px < 0 || py < 0 || px >= pixels.width || py >= pixels.height)) {
                continue;
            }
            // With Mask the pen is ANDed into the pixel, so colours can only get darker: yellow
            // over cyan leaves green.
            QRgb* pixel = pixels.bits + py * pixels.stride + px;
            *pixel = Mask ? (*pixel & pen) | 0xFF000000u : pen;
        }
        if (AlongX) {
            x += stepX;
            error -= dy;
            if (error < 0) {
                y += stepY;
                error += dx;
            }
        } else {
            y += stepY;
            error -= dx;
            if (error < 0) {
                x += stepX;
                error += dy;
            }
        }
    }
}

template <bool AlongX, bool Mask>
void PaintLineClipped(const RasterSurface::Pixels& pixels, bool clip, int x, int y, int stepX,
                      int stepY, int dx, int dy, int steps, int spanFrom, int spanTo, QRgb pen) {
    if (clip) {
        PaintLine<AlongX, Mask, true>(pixels, x, y, stepX, stepY, dx, dy, steps, spanFrom, spanTo,
                                      pen);
    } else {
        PaintLine<AlongX, Mask, false>(pixels, x, y, stepX, stepY, dx, dy, steps, spanFrom, spanTo,
                                       pen);
    }
}

} // namespace

// A line of the pen's width along its major axis, every step painted as a
// span across it; the end point is not painted. Lines are written straight
// into the image: a wide pen through QPainter costs a path stroke per line.
void RasterSurface::Line(int x0, int y0, int x1, int y1, COLORREF colour, int width, int mixMode) {
    const Pixels pixels = Writable();
    const QRgb pen = RgbOf(colour);
    const bool mask = mixMode == R2_MASKPEN;
    // A width of 3 covers offsets -1, 0 and 1, a width of 2 covers -1 and 0; 0 still paints one
    // pixel.
    const int spanFrom = -(width / 2);
    const int spanTo = spanFrom + (width > 0 ? width : 1);
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int stepX = x1 > x0 ? 1 : -1;
    const int stepY = y1 > y0 ? 1 : -1;
    // A diagonal counts as along x. If both ends are the same point, steps is 0 and nothing is
    // painted.
    const bool alongX = dx >= dy;
    const int steps = alongX ? dx : dy;
    // Every pixel the line can touch, span included, inside the image: no
    // test per pixel.
    const int left = (x0 < x1 ? x0 : x1) + (alongX ? 0 : spanFrom);
    // spanTo is exclusive, hence the - 1. The unpainted end point is counted in as well, which can
    // at most cause clipping that was not needed.
    const int right = (x0 < x1 ? x1 : x0) + (alongX ? 0 : spanTo - 1);
    const int top = (y0 < y1 ? y0 : y1) + (alongX ? spanFrom : 0);
    const int bottom = (y0 < y1 ? y1 : y0) + (alongX ? spanTo - 1 : 0);
    const bool clip = left < 0 || top < 0 || right >= pixels.width || bottom >= pixels.height;
    if (alongX) {
        if (mask) {
            PaintLineClipped<true, true>(pixels, clip, x0, y0, stepX, stepY, dx, dy, steps,
                                         spanFrom, spanTo, pen);
        } else {
            PaintLineClipped<true, false>(pixels, clip, x0, y0, stepX, stepY, dx, dy, steps,
                                          spanFrom, spanTo, pen);
        }
    } else if (mask) {
        PaintLineClipped<false, true>(pixels, clip, x0, y0, stepX, stepY, dx, dy, steps, spanFrom,
                                      spanTo, pen);
    } else {
        PaintLineClipped<false, false>(pixels, clip, x0, y0, stepX, stepY, dx, dy, steps, spanFrom,
                                       spanTo, pen);
    }
}

void RasterSurface::DrawGlyph(const Pixels& pixels, const Glyph& glyph, int x, int y) const {
    const QRgb black = qRgb(0, 0, 0);
    // Columns of the glyph that fall inside the image.
    const int firstColumn = x < 0 ? -x : 0;
    const int lastColumn = pixels.width - x < glyph.advance ? pixels.width - x : glyph.advance;
    if (firstColumn >= lastColumn) {
        return;
    }
    // One bit for each column inside: with x = -2 and an advance of 6, far from the right edge,
    // bits 2 to 5 stay, 0b111100. A shift by 32 would be undefined, so a full width is handled
    // apart.
    const std::uint32_t inside =
        (lastColumn >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << lastColumn) - 1u) &
        ~((std::uint32_t{1} << firstColumn) - 1u);
    for (int row = 0; row < textHeight_; ++row) {
        const int py = y + row;
        std::uint32_t bits = glyph.rows[row] & inside;
        if (bits == 0 || py < 0 || py >= pixels.height) {
            continue;
        }
        QRgb* line = pixels.bits + py * pixels.stride;
        // Visits set bits only: countr_zero finds the lowest and the AND clears it, so 0b1100
        // paints columns 2 and 3.
        while (bits != 0) {
            line[x + std::countr_zero(bits)] = black;
            bits &= bits - 1u;
        }
    }
}

void RasterSurface::Text(int x, int y, const wchar_t* text, int length) {
    // Black on an opaque white background, the whole line's width.
    int width = 0;
    // The width is summed first, because the background goes down in one piece before any glyph;
    // the loop below has to advance by the same amounts.
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        width += c < GlyphCount
                     ? glyphs_[c].advance
                     : QFontMetrics(font_).horizontalAdvance(QString::fromWCharArray(text + i, 1));
    }
    Pixels pixels = Writable();
    FillPixels(pixels, x, y, x + width, y + textHeight_, qRgb(255, 255, 255));
    int penX = x;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        if (c < GlyphCount) {
            // A painter is active here only if the character before was drawn by Qt; it has to end
            // before pixels are written directly again.
            if (painter_.isActive()) {
                pixels = Writable();
            }
            DrawGlyph(pixels, glyphs_[c], penX, y);
            penX += glyphs_[c].advance;
            continue;
        }
        // Beyond Latin-1: laid out by Qt, one character at a time.
        const QString character = QString::fromWCharArray(text + i, 1);
        QPainter& painter = Painter();
        painter.setPen(Qt::black);
        painter.drawText(penX, y + textAscent_, character);
        penX += QFontMetrics(font_).horizontalAdvance(character);
    }
}

COLORREF RasterSurface::Pixel(int x, int y) const {
    const QImage& image = Image();
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return 0;
    }
    const QRgb rgb = image.pixel(x, y);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

int RasterSurface::GlyphAdvance(wchar_t c) const {
    const auto index = static_cast<std::uint32_t>(c);
    // 0 here stands for a character without a stored glyph; Text takes the width of those from
    // QFontMetrics.
    return index < GlyphCount ? glyphs_[index].advance : 0;
}

std::uint32_t RasterSurface::GlyphRow(wchar_t c, int row) const {
    const auto index = static_cast<std::uint32_t>(c);
    // A row outside the text height reads as empty, so callers may ask for one.
    if (index >= GlyphCount || row < 0 || row >= textHeight_) {
        return 0;
    }
    return glyphs_[index].rows[row];
}
