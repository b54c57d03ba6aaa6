// The dialog's client area: the raster shown at the zoom, only what changed.
#include "platform/qt/client_area.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <utility>

ClientArea::ClientArea(QWidget* parent, const RasterSurface& raster, int zoom)
    : QWidget(parent), raster_(raster), zoom_(zoom) {
    // Qt then skips the background fill before a paint, so no blank frame shows between two
    // states; the pixels come from paintEvent alone.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// To be called after the raster may have been written. The first call takes over the whole raster;
// later ones compare it with last_, the copy of what was shown, and ask for a repaint only where
// pixels differ.
void ClientArea::RasterChanged() {
    if (!primed_) {
        Prime();
        update();
        return;
    }
    // An unchanged write count means no pixel can differ, which spares the comparison.
    if (raster_.Writes() == shownWrites_) {
        return;
    }
    shownWrites_ = raster_.Writes();
    const QImage& image = raster_.Image();
    const int width = ShownWidth(image);
    const int height = ShownHeight(image);
    // Band by band, the smallest rectangle holding the pixels that differ.
    for (int top = 0; top < height; top += BandRows) {
        const int rows = height - top < BandRows ? height - top : BandRows;
        // Two small changes far apart in height stay two small rectangles this way, instead of one
        // that spans everything between them.
        const QRect changed = ChangeInBand(image, width, top, rows);
        if (!changed.isNull()) {
            // Before the change is kept: what it means for the controls.
            const QRegion repaint = RepaintFor(image, changed);
            // Must follow RepaintFor, which compares against the old pixels in last_. It must also
            // come before the paint, which reads last_; update() only schedules that paint for
            // later.
            Present(image, changed);
            update(repaint);
        }
    }
}

void ClientArea::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Done once, on the first show, unless a change in the raster already caused it in RepaintFor.
    if (!seeThroughKnown_) {
        FindSeeThroughPixels();
    }
}

// Turns a changed raster rectangle into the widget pixels to repaint. Under a visible control the
// plain rectangle is taken out and only the changed pixels that show through are put back, so that
// the control is not redrawn in full for each change behind it.
QRegion ClientArea::RepaintFor(const QImage& image, const QRect& changed) {
    if (!seeThroughKnown_) {
        FindSeeThroughPixels();
    }
    QRegion repaint(Scaled(changed));
    for (const SeeThrough& control : seeThrough_) {
        // A hidden control covers nothing, so the view beneath it is repainted like the rest.
        if (!control.widget->isVisible()) {
            continue;
        }
        // Widget pixels back to raster pixels: at zoom 2, a control at (40, 20) of 100 by 30
        // covers the raster from (20, 10), 50 by 15.
        const QRect under(control.widget->x() / zoom_, control.widget->y() / zoom_,
                          control.widget->width() / zoom_, control.widget->height() / zoom_);
        if (under.intersects(changed)) {
            // Only the pixels that show through it and changed: the control
            // is painted again there, and keeps the rest.
            repaint -= Scaled(under);
            // This looks at the control's whole area, so pixels from bands not yet kept may be
            // included. That does no harm, because the paint comes after all bands have been kept.
            repaint += ChangedSeeThrough(image, control, under.topLeft());
        }
    }
    return repaint;
}

QRect ClientArea::Scaled(const QRect& part) const {
    return QRect(part.x() * zoom_, part.y() * zoom_, part.width() * zoom_, part.height() * zoom_);
}

// Lists, for each direct child, the raster pixels at which the view can show through. It runs
// once: children added or resized later are not taken into account, and the stored widget pointers
// must stay valid while RepaintFor uses them.
void ClientArea::FindSeeThroughPixels() {
    seeThroughKnown_ = true;
    for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        SeeThrough control{widget, {}};
        const QSize size = widget->size();
        // Drawn over black and over white, a control differs where the view
        // shows through it (or blends with it).
        QImage overBlack(size, QImage::Format_ARGB32_Premultiplied);
        QImage overWhite(size, QImage::Format_ARGB32_Premultiplied);
        overBlack.fill(Qt::black);
        overWhite.fill(Qt::white);
        // With DrawChildren alone the widget's background is not filled, so the black or white
        // stays visible wherever the control itself draws nothing.
        widget->render(&overBlack, QPoint(), QRegion(), QWidget::DrawChildren);
        widget->render(&overWhite, QPoint(), QRegion(), QWidget::DrawChildren);
        // Rounded up, so a part of a square at the edge gets a column too: 101 pixels at zoom 2
        // make 51 columns.
        const int columns = (size.width() + zoom_ - 1) / zoom_;
        const int rows = (size.height() + zoom_ - 1) / zoom_;
        // Marks the pixels already listed. Neighbouring widget pixels hit the same raster pixels
        // many times over, and each must be listed once.
        std::vector<bool> seen(static_cast<std::size_t>(columns) * rows, false);
        for (int y = 0; y < size.height(); ++y) {
            const auto* black = reinterpret_cast<const QRgb*>(overBlack.constScanLine(y));
            const auto* white = reinterpret_cast<const QRgb*>(overWhite.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                // The same colour over both grounds means the control is opaque here and hides the
                // view.
                if (black[x] == white[x]) {
                    continue;
                }
                // The raster pixel under it, and those around it, so that a
                // state drawn a pixel wider (hovered, pressed) is covered.
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        // At zoom 2, x = 7 lies in column 3, so columns 2 to 4 are marked.
                        const int column = x / zoom_ + dx;
                        const int row = y / zoom_ + dy;
                        if (column < 0 || row < 0 || column >= columns || row >= rows) {
                            continue;
                        }
                        const std::size_t index = static_cast<std::size_t>(row) * columns + column;
                        if (!seen[index]) {
                            seen[index] = true;
                            // Counted from the control's own corner, in raster pixels;
                            // ChangedSeeThrough adds the current position, so a control may move
                            // without a new search.
                            control.pixels.emplace_back(column, row);
                        }
                    }
                }
            }
        }
        seeThrough_.push_back(std::move(control));
    }
}

// Works only while last_ still holds the old pixels, that is, before Present has run for the
// change.
QRegion ClientArea::ChangedSeeThrough(const QImage& image, const SeeThrough& control,
                                      QPoint origin) const {
    const int width = ShownWidth(image);
    const int height = ShownHeight(image);
    QRegion changed;
    for (const QPoint& pixel : control.pixels) {
        const int x = origin.x() + pixel.x();
        const int y = origin.y() + pixel.y();
        // A control may reach past the shown part of the raster, where there is no pixel to
        // compare.
        if (x < width && y < height &&
            reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] !=
                reinterpret_cast<const QRgb*>(last_.constScanLine(y))[x]) {
            changed += QRect(x * zoom_, y * zoom_, zoom_, zoom_);
        }
    }
    return changed;
}

// Paints from last_, not from the raster, so the screen matches what RasterChanged compares
// against. It writes straight into the window's backing image when that is possible and otherwise
// draws through the painter.
void ClientArea::paintEvent(QPaintEvent* event) {
    if (!primed_) {
        Prime();
    }
    const QRect whole(0, 0, last_.width() * zoom_, last_.height() * zoom_);
    QPainter painter(this);
    QPoint offset;
    if (QImage* target = BackingImage(painter, &offset)) {
        // The backing image's rectangle in widget coordinates, cut to the view. ReplicateInto
        // checks no bounds, so this cut is what keeps its writes inside the target.
        const QRect bounds = target->rect().translated(-offset) & whole;
        // Direct writes bypass the painter's clipping, so the event's region alone confines them;
        // its bounding rectangle would overwrite controls that are not being repainted.
        for (const QRect& rect : event->region()) {
            const QRect needed = rect & bounds;
            if (!needed.isEmpty()) {
                ReplicateInto(target, offset, needed);
            }
        }
        return;
    }
    // Another kind of backing store: the copy at the zoom is kept as an
    // image of its own and drawn with the painter.
    if (zoom_ > 1 && shown_.isNull()) {
        // Made at the first need and kept up to date by Present from then on. At zoom 1 last_
        // already has the right size and is drawn itself.
        shown_ = QImage(whole.size(), QImage::Format_RGB32);
        ReplicateInto(&shown_, QPoint(), whole);
    }
    const QImage& image = zoom_ > 1 ? shown_ : last_;
    for (const QRect& rect : event->region()) {
        const QRect needed = rect & whole;
        for (int top = needed.top(); top <= needed.bottom();) {
            // Pieces end at multiples of BandRows. If that were 32, rows 50 to 99 would be drawn
            // as 50 to 63, 64 to 95 and 96 to 99.
            const int bandEnd = (top / BandRows + 1) * BandRows;
            const int rows = (bandEnd <= needed.bottom() ? bandEnd : needed.bottom() + 1) - top;
            painter.drawImage(QPoint(needed.left(), top), image,
                              QRect(needed.left(), top, needed.width(), rows));
            top += rows;
        }
    }
}

// Gives the image behind the painter, or null when its pixels cannot be written directly; offset
// is set only on success. The image belongs to the paint device and is meant for use during this
// paint only.
QImage* ClientArea::BackingImage(QPainter& painter, QPoint* offset) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
    // This test is what makes the cast below valid.
    if (device == nullptr || device->devType() != QInternal::Image) {
        return nullptr;
    }
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    // These formats hold one 32-bit QRgb per pixel, so raster pixels can be copied without
    // conversion.
    const bool opaqueRgb = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                           format == QImage::Format_ARGB32_Premultiplied;
    const QTransform transform = painter.deviceTransform();
    // Only a shift by whole pixels is accepted. With scaling, rotation or a fractional shift, a
    // widget pixel would not match exactly one pixel of the image.
    if (!opaqueRgb || image->devicePixelRatio() != 1.0 ||
        transform.type() > QTransform::TxTranslate ||
        transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy())) {
        return nullptr;
    }
    *offset = QPoint(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    return image;
}

// Fills part, given in widget pixels, so that pixel (x, y) takes the raster pixel (x / zoom, y /
// zoom) of last_. The caller must keep part inside the zoomed view and, once shifted by offset,
// inside the target.
void ClientArea::ReplicateInto(QImage* target, QPoint offset, const QRect& part) const {
    const auto* shown = reinterpret_cast<const QRgb*>(last_.constBits());
    const qsizetype shownStride = last_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    auto* pixels = reinterpret_cast<QRgb*>(target->bits());
    const qsizetype stride = target->bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const auto rowBytes = static_cast<std::size_t>(part.width()) * sizeof(QRgb);
    // At zoom 3 with a left edge of 7, the column is 2 and the phase 1: pixels 7 and 8 finish
    // column 2, and whole squares begin at 9 with column 3.
    const int firstColumn = part.left() / zoom_;
    const int firstPhase = part.left() % zoom_;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        QRgb* row =
            pixels + static_cast<qsizetype>(y + offset.y()) * stride + part.left() + offset.x();
        // The rows of one raster row are alike: the first is made, the
        // others copied from the one above.
        if (y > part.top() && y % zoom_ != 0) {
            // The row above lies in this part too and has just been made. The part's first row is
            // always built from the raster, since the row above it may be out of date or outside
            // the target.
            std::memcpy(row, row - stride, rowBytes);
            continue;
        }
        const QRgb* source = shown + static_cast<qsizetype>(y / zoom_) * shownStride;
        if (zoom_ == 1) {
            std::memcpy(row, source + part.left(), rowBytes);
            continue;
        }
        // A part of a square at the left edge, whole squares, a part at the
        // right edge.
        QRgb* out = row;
        QRgb* const end = row + part.width();
        const QRgb* from = source + firstColumn;
        if (firstPhase != 0) {
            // The test against end matters when the part is narrower than the rest of the square.
            for (int k = firstPhase; k < zoom_ && out < end; ++k) {
                *out++ = *from;
            }
            ++from;
        }
        if (zoom_ == 2) {
            // Indexed, so that the compiler copies several pixels a step.
            const qsizetype pairs = (end - out) / 2;
            // The promise of no overlap holds because the target is the backing image or shown_,
            // never last_, which is the source.
            QRgb* __restrict pair = out;
            const QRgb* __restrict single = from;
            for (qsizetype i = 0; i < pairs; ++i) {
                pair[2 * i] = single[i];
                pair[2 * i + 1] = single[i];
            }
            out += 2 * pairs;
            from += pairs;
        } else {
            for (; end - out >= zoom_; ++from) {
                for (int k = 0; k < zoom_; ++k) {
                    *out++ = *from;
                }
            }
        }
        // Fewer than zoom pixels are left, all from one raster column: 5 pixels at zoom 2 are two
        // pairs and one single.
        while (out < end) {
            *out++ = *from;
        }
    }
}

// The smaller of the two widths, so that neither the image nor the raster's stated size is
// overrun; the height below follows the same rule.
int ClientArea::ShownWidth(const QImage& image) const {
    return image.width() < raster_.Width() ? image.width() : raster_.Width();
}

int ClientArea::ShownHeight(const QImage& image) const {
    return image.height() < raster_.Height() ? image.height() : raster_.Height();
}

void ClientArea::Prime() {
    const QImage& image = raster_.Image();
    // A deep copy: if the pixels were shared with the raster, later writes would show up in both
    // and no change would be found.
    last_ = image.copy();
    shownWrites_ = raster_.Writes();
    Present(image, QRect(0, 0, ShownWidth(image), ShownHeight(image)));
    primed_ = true;
}

// Returns the smallest rectangle around the differing pixels of these rows, or a null one if there
// are none. Each row is searched only outside the columns already known to have changed, from the
// left up to first and from the right down to last.
QRect ClientArea::ChangeInBand(const QImage& image, int width, int top, int rows) const {
    const auto* now = reinterpret_cast<const QRgb*>(image.constBits());
    const auto* was = reinterpret_cast<const QRgb*>(last_.constBits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const qsizetype keptStride = last_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const auto rowBytes = static_cast<std::size_t>(width) * sizeof(QRgb);
    constexpr int Chunk = 8;
    constexpr std::size_t ChunkBytes = Chunk * sizeof(QRgb);
    int first = width;
    int last = -1;
    int firstRow = -1;
    int lastRow = -1;
    for (int y = top; y < top + rows; ++y) {
        const QRgb* a = now + y * stride;
        const QRgb* b = was + y * keptStride;
        if (std::memcmp(a, b, rowBytes) == 0) {
            continue;
        }
        int x = 0;
        // Eight pixels at a time, then singly. If only pixel 13 of 20 differs, x jumps to 8, steps
        // to 13 and first becomes 13; from the right, the block 12 to 19 differs, so single steps
        // bring last to 13.
        while (x + Chunk <= first && x + Chunk <= width &&
               std::memcmp(a + x, b + x, ChunkBytes) == 0) {
            x += Chunk;
        }
        // Stopping at first keeps x inside the row, as first starts out as the width.
        while (x < first && a[x] == b[x]) {
            ++x;
        }
        first = x < first ? x : first;
        x = width;
        while (x - Chunk > last && x - Chunk >= 0 &&
               std::memcmp(a + x - Chunk, b + x - Chunk, ChunkBytes) == 0) {
            x -= Chunk;
        }
        while (x - 1 > last && a[x - 1] == b[x - 1]) {
            --x;
        }
        last = x - 1 > last ? x - 1 : last;
        firstRow = firstRow < 0 ? y : firstRow;
        lastRow = y;
    }
    // Both corners are inclusive, so equal first and last columns give a width of 1.
    return lastRow < 0 ? QRect() : QRect(QPoint(first, firstRow), QPoint(last, lastRow));
}

// Copies the part from the raster into last_, making it the new state to show and to compare with.
void ClientArea::Present(const QImage& image, const QRect& part) {
    const auto* source = reinterpret_cast<const QRgb*>(image.constBits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    auto* kept = reinterpret_cast<QRgb*>(last_.bits());
    const qsizetype keptStride = last_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const auto bytes = static_cast<std::size_t>(part.width()) * sizeof(QRgb);
    for (int y = part.top(); y <= part.bottom(); ++y) {
        std::memcpy(kept + y * keptStride + part.left(), source + y * stride + part.left(), bytes);
    }
    // Comes after the copy above, because ReplicateInto reads last_. Without a zoomed copy there
    // is nothing more to update.
    if (!shown_.isNull()) {
        ReplicateInto(&shown_, QPoint(), Scaled(part));
    }
}
