#include "platform/qt/device_screen.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

// Room left above the window for a window manager's title bar when the zoom
// is chosen.
constexpr int TitleBarAllowance = 32;

} // namespace

int DialogUnitsToPixelsX(int units) {
    return static_cast<int>(std::lround(units * 1.5));
}
int DialogUnitsToPixelsY(int units) {
    return static_cast<int>(std::lround(units * 1.625));
}

int DeviceZoomFor(int availableHeight) {
    return std::max(1, (availableHeight - TitleBarAllowance) / DeviceScreenHeight);
}

int FittingPixelSize(const QFont& font, int preferred, int width, const QStringList& texts) {
    int size = preferred;
    for (; size > 1; --size) {
        QFont sized = font;
        sized.setPixelSize(size);
        const QFontMetrics metrics(sized);
        bool fits = true;
        for (const QString& text : texts) {
            // The advance, or the ink where a glyph reaches beyond it.
            const int extent =
                std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
            fits = fits && extent < width;
        }
        if (fits) {
            break;
        }
    }
    return size;
}
