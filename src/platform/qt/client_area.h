// The dialog's client area of the device window.
#pragma once

#include "platform/qt/raster_surface.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <vector>

// The dialog's client area: the raster, every pixel a zoom x zoom square,
// kept sharp. A paint copies the squares out by plain loops straight into
// the window's backing store, only in the region the paint needs: no
// second copy of the view, and no draw through Qt's raster engine, which
// hands a draw of many rows to its GUI thread pool and wakes its worker
// threads. (A backing store of another kind is drawn into through an image
// at the zoom, in bands of a few rows, which stay on the calling thread.)
//
// Only what changed is presented: the raster is compared with a copy of what
// was shown last, and in each band only the rectangle around the pixels that
// differ is kept and repainted. The controls on top of the view are
// repainted only when a pixel that shows through them changed (the rounded
// corners of a button; nothing of a label, which is opaque), and a message
// that drew nothing repaints nothing (nor compares).
class ClientArea : public QWidget {
  public:
    ClientArea(QWidget* parent, const RasterSurface& raster, int zoom);

    // The raster may have been drawn on: what changed is shown at the next
    // paint.
    void RasterChanged();

  protected:
    // Only the bands that the paint needs: the labels on top of the view
    // repaint the part of it under them whenever their text changes.
    void paintEvent(QPaintEvent* event) override;
    // The controls are drawn once over black and white, before any change.
    void showEvent(QShowEvent* event) override;

  private:
    int ShownWidth(const QImage& image) const;
    int ShownHeight(const QImage& image) const;

    // The whole raster copied out, and kept as what is shown.
    void Prime();

    // A control on top of the view and the raster pixels (from its top-left
    // corner) that show through it or blend with it.
    struct SeeThrough {
        QWidget* widget;
        std::vector<QPoint> pixels;
    };

    // What to repaint, in widget pixels, for a change of the raster in
    // changed (not kept yet): all of it but the controls over it, and of
    // those only the changed pixels that show through them. The rest of a
    // control looks as it did, and the window keeps it as it was.
    QRegion RepaintFor(const QImage& image, const QRect& changed);
    QRect Scaled(const QRect& part) const;
    // Made once, when the area is first shown.
    void FindSeeThroughPixels();
    // The squares, in widget pixels, of the control's see-through pixels
    // that changed.
    QRegion ChangedSeeThrough(const QImage& image, const SeeThrough& control, QPoint origin) const;

    // The smallest rectangle holding the pixels of the rows that differ from
    // what was shown; null when none does. Rows are compared whole, the ends
    // of a changed row found a chunk of pixels at a time.
    QRect ChangeInBand(const QImage& image, int width, int top, int rows) const;

    // Keeps a part of the raster as shown (and, where the copy at the zoom
    // is kept, copies it out into that too).
    void Present(const QImage& image, const QRect& part);

    // The image the painter draws into, when it is one whose pixels the
    // shown raster can be copied into directly (32-bit, one pixel a device
    // pixel, moved only): the window's backing store. *offset is where the
    // widget lies in it.
    static QImage* BackingImage(QPainter& painter, QPoint* offset);
    // Copies out the part of the shown raster that covers part (in widget
    // pixels) at the zoom, straight into the image: the backing store, or
    // the copy at the zoom.
    void ReplicateInto(QImage* target, QPoint offset, const QRect& part) const;

    static constexpr int BandRows = 16;

    const RasterSurface& raster_;
    int zoom_;
    // The shown raster at the zoom, made only for a backing store that is
    // drawn into with the painter.
    QImage shown_;
    // The raster as it was last shown.
    QImage last_;
    // The raster's count of drawing calls when it was last compared.
    std::uint64_t shownWrites_ = 0;
    bool primed_ = false;
    std::vector<SeeThrough> seeThrough_;
    bool seeThroughKnown_ = false;
};
