#include "platform/qt/device_window.h"

#include "platform/qt/icon_image.h"
#include "platform/win_ui.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The navigation bar: white caption on dark blue, the Done button at the right.
const QColor NavigationBarColour(0, 51, 153);
const QColor MenuBarColour(214, 211, 206);
constexpr int CaptionPixelSize = 12;
constexpr int ControlPixelSize = 10;
constexpr int DoneButtonLeft = 208;
constexpr int DoneButtonTop = 3;
constexpr int DoneButtonWidth = 28;
constexpr int DoneButtonHeight = 20;

// Room left above the window for a window manager's title bar when the zoom
// is chosen.
constexpr int TitleBarAllowance = 32;

// The commands of the template's buttons, which keys give as well.
constexpr int StartCommand = 4002;
constexpr int RouteCommand = 4005;
constexpr int ZoomOutCommand = 4006;
constexpr int ZoomInCommand = 4007;

// The widest texts of the position labels: the most degrees and minutes of
// latitude and longitude, in a font whose digits are all as wide.
const char* const WidestLabelTexts[] = {"LO 180 59", "LA 90 59"};

void FillBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QString TextOf(const wchar_t* text) {
    return text != nullptr ? QString::fromWCharArray(text) : QString();
}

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

int CommandForKey(int key) {
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return ZoomInCommand;
    case Qt::Key_Minus:
        return ZoomOutCommand;
    case Qt::Key_S:
        return StartCommand;
    case Qt::Key_R:
        return RouteCommand;
    default:
        return 0;
    }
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
class DeviceWindow::ClientArea : public QWidget {
  public:
    ClientArea(QWidget* parent, const RasterSurface& raster, int zoom)
        : QWidget(parent), raster_(raster), zoom_(zoom) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (zoom_ > 1) {
            shown_ = QImage(raster.Width() * zoom_, raster.Height() * zoom_, QImage::Format_RGB32);
        }
    }

    // The raster may have been drawn on: what changed is shown at the next
    // paint.
    void RasterChanged() {
        if (!primed_) {
            Prime();
            update();
            return;
        }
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
            const QRect changed = ChangeInBand(image, width, top, rows);
            if (!changed.isNull()) {
                Present(image, changed);
                update(changed.x() * zoom_, changed.y() * zoom_, changed.width() * zoom_,
                       changed.height() * zoom_);
            }
        }
    }

  protected:
    // Only the bands that the paint needs: the labels on top of the view
    // repaint the part of it under them whenever their text changes.
    void paintEvent(QPaintEvent* event) override {
        if (!primed_) {
            Prime();
        }
        const QImage& image = zoom_ > 1 ? shown_ : raster_.Image();
        const QRect whole(0, 0, image.width(), image.height());
        QPainter painter(this);
        for (const QRect& rect : event->region()) {
            const QRect needed = rect & whole;
            for (int top = needed.top(); top <= needed.bottom();) {
                const int bandEnd = (top / BandRows + 1) * BandRows;
                const int rows = (bandEnd <= needed.bottom() ? bandEnd : needed.bottom() + 1) - top;
                painter.drawImage(QPoint(needed.left(), top), image,
                                  QRect(needed.left(), top, needed.width(), rows));
                top += rows;
            }
        }
    }

  private:
    int ShownWidth(const QImage& image) const {
        return image.width() < raster_.Width() ? image.width() : raster_.Width();
    }
    int ShownHeight(const QImage& image) const {
        return image.height() < raster_.Height() ? image.height() : raster_.Height();
    }

    // The whole raster copied out, and kept as what is shown.
    void Prime() {
        const QImage& image = raster_.Image();
        last_ = image.copy();
        shownWrites_ = raster_.Writes();
        Present(image, QRect(0, 0, ShownWidth(image), ShownHeight(image)));
        primed_ = true;
    }

    // The smallest rectangle holding the pixels of the rows that differ from
    // what was shown; null when none does. Rows are compared whole, the ends
    // of a changed row found a chunk of pixels at a time.
    QRect ChangeInBand(const QImage& image, int width, int top, int rows) const {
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
            while (x + Chunk <= first && x + Chunk <= width &&
                   std::memcmp(a + x, b + x, ChunkBytes) == 0) {
                x += Chunk;
            }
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
        return lastRow < 0 ? QRect() : QRect(QPoint(first, firstRow), QPoint(last, lastRow));
    }

    // Keeps a part of the raster as shown and copies it out at the zoom.
    void Present(const QImage& image, const QRect& part) {
        const auto* source = reinterpret_cast<const QRgb*>(image.constBits());
        const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
        auto* kept = reinterpret_cast<QRgb*>(last_.bits());
        const qsizetype keptStride = last_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
        const auto bytes = static_cast<std::size_t>(part.width()) * sizeof(QRgb);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            std::memcpy(kept + y * keptStride + part.left(), source + y * stride + part.left(),
                        bytes);
        }
        if (zoom_ > 1) {
            Replicate(source, stride, part);
        }
    }

    void Replicate(const QRgb* raster, qsizetype rasterStride, const QRect& part) {
        auto* shown = reinterpret_cast<QRgb*>(shown_.bits());
        const qsizetype stride = shown_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
        const int columns = part.width();
        const auto rowBytes = static_cast<std::size_t>(columns * zoom_) * sizeof(QRgb);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const QRgb* source = raster + y * rasterStride + part.left();
            QRgb* first = shown + static_cast<qsizetype>(y * zoom_) * stride + part.left() * zoom_;
            if (zoom_ == 2) {
                for (int x = 0; x < columns; ++x) {
                    first[2 * x] = source[x];
                    first[2 * x + 1] = source[x];
                }
            } else {
                for (int x = 0; x < columns; ++x) {
                    for (int k = 0; k < zoom_; ++k) {
                        first[x * zoom_ + k] = source[x];
                    }
                }
            }
            for (int k = 1; k < zoom_; ++k) {
                std::memcpy(first + k * stride, first, rowBytes);
            }
        }
    }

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

DeviceWindow::DeviceWindow(const DialogTemplate& dialogTemplate, const RasterSurface& raster,
                           int zoom, DeviceWindowEvents events)
    : zoom_(zoom), events_(std::move(events)) {
    setFixedSize(DeviceScreenWidth * zoom_, DeviceScreenHeight * zoom_);
    setFont(ControlFont(ControlPixelSize, false));
    BuildNavigationBar();

    clientArea_ = new ClientArea(this, raster, zoom_);
    clientArea_->setGeometry(0, NavigationBarHeight * zoom_, ClientAreaWidth * zoom_,
                             ClientAreaHeight * zoom_);

    auto* menuBar = new QWidget(this);
    FillBackground(menuBar, MenuBarColour);
    menuBar->setGeometry(0, (DeviceScreenHeight - MenuBarHeight) * zoom_, DeviceScreenWidth * zoom_,
                         MenuBarHeight * zoom_);

    for (int i = 0; i < dialogTemplate.itemCount; ++i) {
        BuildControl(dialogTemplate.items[i]);
    }
    SetCaption(TextOf(dialogTemplate.caption));

    // The window system's requests to paint (the window shown or uncovered)
    // reach the top-level window as expose events.
    create();
    windowHandle()->installEventFilter(this);
}

bool DeviceWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        for (auto kept = hiddenTexts_.begin(); kept != hiddenTexts_.end(); ++kept) {
            if (Control(kept->first) == watched) {
                static_cast<QLineEdit*>(watched)->setText(kept->second);
                hiddenTexts_.erase(kept);
                break;
            }
        }
    }
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed() && events_.paintRequest) {
        events_.paintRequest();
    }
    return QWidget::eventFilter(watched, event);
}

QFont DeviceWindow::ControlFont(int pixelSize, bool bold) const {
    QFont font = ViewFont();
    font.setPixelSize(pixelSize * zoom_);
    font.setBold(bold);
    return font;
}

void DeviceWindow::BuildNavigationBar() {
    auto* bar = new QWidget(this);
    FillBackground(bar, NavigationBarColour);
    bar->setGeometry(0, 0, DeviceScreenWidth * zoom_, NavigationBarHeight * zoom_);

    caption_ = new QLabel(bar);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setFont(ControlFont(CaptionPixelSize, true));
    QPalette palette = caption_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    caption_->setPalette(palette);
    caption_->setGeometry(4 * zoom_, 0, (DoneButtonLeft - 8) * zoom_, NavigationBarHeight * zoom_);

    auto* done = new QPushButton(QStringLiteral("ok"), bar);
    done->setFont(ControlFont(ControlPixelSize, true));
    done->setGeometry(DoneButtonLeft * zoom_, DoneButtonTop * zoom_, DoneButtonWidth * zoom_,
                      DoneButtonHeight * zoom_);
    done->setFocusPolicy(Qt::NoFocus);
    connect(done, &QPushButton::clicked, this, [this] {
        if (events_.command) {
            events_.command(IDOK);
        }
    });
}

void DeviceWindow::BuildControl(const DialogItemTemplate& item) {
    QWidget* control = nullptr;
    const QString text = TextOf(item.text);
    switch (item.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, clientArea_);
        const int id = item.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (events_.command) {
                events_.command(id);
            }
        });
        control = button;
        break;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, clientArea_);
        edit->setFrame((item.style & WS_BORDER) != 0);
        edit->installEventFilter(this); // to set a text kept while hidden
        control = edit;
        break;
    }
    case ControlKind::Static: {
        auto* label = new QLabel(text, clientArea_);
        label->setTextFormat(Qt::PlainText);
        QStringList widest;
        for (const char* widestText : WidestLabelTexts) {
            widest.append(QString::fromLatin1(widestText));
        }
        QFont labelFont = ControlFont(ControlPixelSize, false);
        labelFont.setPixelSize(FittingPixelSize(labelFont, ControlPixelSize * zoom_,
                                                DialogUnitsToPixelsX(item.cx) * zoom_, widest));
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        FillBackground(label, Qt::white);
        control = label;
        break;
    }
    }
    control->setGeometry(DialogUnitsToPixelsX(item.x) * zoom_, DialogUnitsToPixelsY(item.y) * zoom_,
                         DialogUnitsToPixelsX(item.cx) * zoom_,
                         DialogUnitsToPixelsY(item.cy) * zoom_);
    control->setVisible((item.style & WS_VISIBLE) != 0);
    controls_[item.id] = control;
}

QWidget* DeviceWindow::Control(int controlId) const {
    const auto control = controls_.find(controlId);
    return control != controls_.end() ? control->second : nullptr;
}

bool DeviceWindow::SetControlText(int controlId, const QString& text) {
    QWidget* control = Control(controlId);
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        button->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // A hidden edit (the panel that shows each cycle's received text)
        // keeps its text until it is shown: setText lays the whole text out,
        // most of what a cycle costs in the window.
        if (edit->isHidden()) {
            hiddenTexts_[controlId] = text;
        } else {
            hiddenTexts_.erase(controlId);
            edit->setText(text);
        }
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else {
        return false;
    }
    return true;
}

QString DeviceWindow::ControlText(int controlId) const {
    QWidget* control = Control(controlId);
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const auto kept = hiddenTexts_.find(controlId);
        return kept != hiddenTexts_.end() && edit->isHidden() ? kept->second : edit->text();
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    return QString();
}

void DeviceWindow::SetCaption(const QString& caption) {
    caption_->setText(caption);
    setWindowTitle(caption);
}

QString DeviceWindow::Caption() const {
    return caption_->text();
}

void DeviceWindow::RefreshClientArea() {
    clientArea_->RasterChanged();
}

void DeviceWindow::Activate() {
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
}

void DeviceWindow::closeEvent(QCloseEvent* event) {
    if (closeAllowed_) {
        event->accept();
        return;
    }
    // A close request goes to the dialog, which ends itself if it wants to.
    event->ignore();
    if (events_.closeRequest) {
        events_.closeRequest();
    }
}

void DeviceWindow::keyPressEvent(QKeyEvent* event) {
    const int command = CommandForKey(event->key());
    if (command == 0 || event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (events_.command) {
        events_.command(command);
    }
}

void DeviceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && events_.shown) {
        events_.shown();
    }
}

QIcon IconFromImage(const IconImage& image) {
    return QIcon(QPixmap::fromImage(ImageFromIcon(image)));
}
