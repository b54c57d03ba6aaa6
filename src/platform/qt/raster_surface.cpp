#include "platform/qt/raster_surface.h"

#include "platform/win_gdi.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

namespace {

constexpr int ViewFontPixelSize = 10;
constexpr const char* ViewFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QRgb RgbOf(COLORREF colour) {
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

QFont ViewFont() {
    static QString family;
    if (family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(ViewFontFile));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        family = families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }
    QFont font(family);
    font.setPixelSize(ViewFontPixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    return font;
}

RasterSurface::RasterSurface(int width, int height)
    : image_(width, height, QImage::Format_RGB32), font_(ViewFont()) {
    image_.fill(Qt::white);
    RenderGlyphs();
}

// Each Latin-1 character once, black on white, kept as a bit mask.
void RasterSurface::RenderGlyphs() {
    const QFontMetrics metrics(font_);
    textHeight_ = metrics.height() < MaxGlyphHeight ? metrics.height() : MaxGlyphHeight;
    textAscent_ = metrics.ascent();
    QImage cell(MaxGlyphWidth, MaxGlyphHeight, QImage::Format_RGB32);
    for (int c = 0; c < GlyphCount; ++c) {
        Glyph& glyph = glyphs_[c];
        glyph = Glyph{};
        const QString text(QChar(static_cast<char16_t>(c)));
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
                if (qGray(pixels[column]) < 128) {
                    glyph.rows[row] |= std::uint32_t{1} << column;
                }
            }
        }
    }
}

QPainter& RasterSurface::Painter() {
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setFont(font_);
    }
    return painter_;
}

const QImage& RasterSurface::Image() const {
    if (painter_.isActive()) {
        painter_.end();
    }
    return image_;
}

int RasterSurface::Width() const {
    return image_.width();
}
int RasterSurface::Height() const {
    return image_.height();
}

void RasterSurface::FillPixels(int left, int top, int right, int bottom, QRgb colour) {
    left = left < 0 ? 0 : left;
    top = top < 0 ? 0 : top;
    right = right > image_.width() ? image_.width() : right;
    bottom = bottom > image_.height() ? image_.height() : bottom;
    for (int y = top; y < bottom; ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = left; x < right; ++x) {
            pixels[x] = colour;
        }
    }
}

void RasterSurface::Fill(int left, int top, int right, int bottom, COLORREF colour) {
    FillPixels(left, top, right, bottom, RgbOf(colour));
}

// A line of the pen's width along its major axis, every step painted as a
// span across it; the end point is not painted. Lines are written straight
// into the image: a wide pen through QPainter costs a path stroke per line.
void RasterSurface::Line(int x0, int y0, int x1, int y1, COLORREF colour, int width, int mixMode) {
    if (painter_.isActive()) {
        painter_.end();
    }
    const QRgb pen = RgbOf(colour);
    const bool mask = mixMode == R2_MASKPEN;
    const int spanFrom = -(width / 2);
    const int spanTo = spanFrom + (width > 0 ? width : 1);
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int stepX = x1 > x0 ? 1 : -1;
    const int stepY = y1 > y0 ? 1 : -1;
    const bool alongX = dx >= dy;
    const int steps = alongX ? dx : dy;
    int error = (alongX ? dx : dy) / 2;
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const int imageWidth = image_.width();
    const int imageHeight = image_.height();
    int x = x0;
    int y = y0;
    for (int i = 0; i < steps; ++i) {
        for (int offset = spanFrom; offset < spanTo; ++offset) {
            const int px = alongX ? x : x + offset;
            const int py = alongX ? y + offset : y;
            if (px >= 0 && py >= 0 && px < imageWidth && py < imageHeight) {
                auto* pixel = reinterpret_cast<QRgb*>(bits + py * stride) + px;
                *pixel = mask ? (*pixel & pen) | 0xFF000000u : pen;
            }
        }
        if (alongX) {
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

void RasterSurface::DrawGlyph(const Glyph& glyph, int x, int y) {
    const QRgb black = qRgb(0, 0, 0);
    for (int row = 0; row < textHeight_; ++row) {
        const int py = y + row;
        if (glyph.rows[row] == 0 || py < 0 || py >= image_.height()) {
            continue;
        }
        auto* pixels = reinterpret_cast<QRgb*>(image_.scanLine(py));
        for (int column = 0; column < glyph.advance; ++column) {
            const int px = x + column;
            if ((glyph.rows[row] >> column & 1u) != 0 && px >= 0 && px < image_.width()) {
                pixels[px] = black;
            }
        }
    }
}

void RasterSurface::Text(int x, int y, const wchar_t* text, int length) {
    // Black on an opaque white background, the whole line's width.
    int width = 0;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        width += c < GlyphCount
                     ? glyphs_[c].advance
                     : QFontMetrics(font_).horizontalAdvance(QString::fromWCharArray(text + i, 1));
    }
    FillPixels(x, y, x + width, y + textHeight_, qRgb(255, 255, 255));
    int penX = x;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        if (c < GlyphCount) {
            DrawGlyph(glyphs_[c], penX, y);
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
