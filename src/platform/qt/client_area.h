// The dialog's client area of the device window.
#pragma once

#include "platform/qt/raster_surface.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

// The dialog's client area: the raster, every pixel a zoom x zoom square,
// kept sharp. The squares are copied out by plain loops into an image of
// the window's size, which is drawn unscaled in bands of a few rows: Qt's
// raster engine hands a draw of many rows (about a hundred spans) to its GUI
// thread pool, waking its worker threads on every repaint, while a band this
// narrow stays on the calling thread.
//
// Only what changed is presented: the raster is compared with a copy of what
// was shown last, and in each band only the rectangle around the pixels that
// differ is copied out and repainted. The buttons on top of the view (whose
// rounded corners show the view) are repainted only when that rectangle
// reaches them, and a message that drew nothing repaints nothing (nor
// compares).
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

  private:
    int ShownWidth(const QImage& image) const;
    int ShownHeight(const QImage& image) const;

    // The whole raster copied out, and kept as what is shown.
    void Prime();

    // The smallest rectangle holding the pixels of the rows that differ from
    // what was shown; null when none does. Rows are compared whole, the ends
    // of a changed row found a chunk of pixels at a time.
    QRect ChangeInBand(const QImage& image, int width, int top, int rows) const;

    // Keeps a part of the raster as shown and copies it out at the zoom.
    void Present(const QImage& image, const QRect& part);
    void Replicate(const QRgb* raster, qsizetype rasterStride, const QRect& part);

    static constexpr int BandRows = 16;

    const RasterSurface& raster_;
    int zoom_;
    QImage shown_;
    // The raster as it was last shown.
    QImage last_;
    // The raster's count of drawing calls when it was last compared.
    std::uint64_t shownWrites_ = 0;
    bool primed_ = false;
};
