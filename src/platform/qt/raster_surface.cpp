#include "platform/qt/raster_surface.h"

#include "platform/win_gdi.h"

#include <QFontDatabase>
#include <QString>

namespace {

constexpr int ViewFontPixelSize = 10;
constexpr const char* ViewFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QColor ColourOf(COLORREF colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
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
    : image_(width, height, QImage::Format_RGB32), font_(ViewFont()), metrics_(font_) {
    image_.fill(Qt::white);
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

int RasterSurface::Width() const { return image_.width(); }
int RasterSurface::Height() const { return image_.height(); }

void RasterSurface::Fill(int left, int top, int right, int bottom, COLORREF colour) {
    QPainter& painter = Painter();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(left, top, right - left, bottom - top, ColourOf(colour));
}

void RasterSurface::Line(int x0, int y0, int x1, int y1, COLORREF colour, int width,
                         int mixMode) {
    if (x0 == x1 && y0 == y1) {
        return; // the end point is not painted, so a line to itself paints nothing
    }
    QPainter& painter = Painter();
    painter.setCompositionMode(mixMode == R2_MASKPEN ? QPainter::RasterOp_SourceAndDestination
                                                     : QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(ColourOf(colour), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawLine(x0, y0, x1, y1);
}

void RasterSurface::Text(int x, int y, const wchar_t* text, int length) {
    const QString line = QString::fromWCharArray(text, length);
    QPainter& painter = Painter();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(x, y, metrics_.horizontalAdvance(line), metrics_.height(), Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(x, y + metrics_.ascent(), line);
}

COLORREF RasterSurface::Pixel(int x, int y) const {
    const QImage& image = Image();
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return 0;
    }
    const QRgb rgb = image.pixel(x, y);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}
