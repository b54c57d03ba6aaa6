/*
 * Turns an icon stored as rows of hexadecimal digits and a palette into a Qt image, and that into
 * an icon. Pixels start transparent and only digits above 0 are painted, so characters that are no
 * digit stay transparent as well.
 */
#include "platform/qt/icon_image.h"

#include "platform/win_gdi.h"

#include <QPixmap>

namespace {

// The palette index of one pixel of an icon row (a hexadecimal digit), or -1.
int PaletteIndex(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

} // namespace

QImage ImageFromIcon(const IconImage& image) {
    QImage pixels(image.width, image.height, QImage::Format_ARGB32);
    pixels.fill(Qt::transparent);
    for (int y = 0; y < image.height; ++y) {
        const char* row = image.rows[y];
        // A row may end early; its remaining pixels stay transparent.
        for (int x = 0; x < image.width && row[x] != '\0'; ++x) {
            const int index = PaletteIndex(row[x]);
            if (index <= 0) {
                continue; // index 0 is the transparent background
            }
            // COLORREF keeps red in the lowest byte: 0x00FF8040 is red 0x40, green 0x80, blue
            // 0xFF.
            const COLORREF colour = image.palette[index];
            pixels.setPixel(x, y,
                            qRgb(static_cast<int>(colour & 0xFF),
                                 static_cast<int>((colour >> 8) & 0xFF),
                                 static_cast<int>((colour >> 16) & 0xFF)));
        }
    }
    return pixels;
}

QIcon IconFromImage(const IconImage& image) {
    return QIcon(QPixmap::fromImage(ImageFromIcon(image)));
}
