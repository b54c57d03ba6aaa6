#include "platform/qt/device_window.h"

#include "platform/win_ui.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QWindow>

#include <cmath>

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

void FillBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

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
    return availableHeight < 2 * DeviceScreenHeight ? 1 : 2;
}

// The dialog's client area: the raster, scaled by the zoom with every pixel
// kept square and sharp.
class DeviceWindow::ClientArea : public QWidget {
  public:
    ClientArea(QWidget* parent, const RasterSurface& raster) : QWidget(parent), raster_(raster) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(rect(), raster_.Image());
    }

  private:
    const RasterSurface& raster_;
};

DeviceWindow::DeviceWindow(const DialogTemplate& dialogTemplate, const RasterSurface& raster,
                           int zoom, DeviceWindowEvents events)
    : zoom_(zoom), events_(std::move(events)) {
    setFixedSize(DeviceScreenWidth * zoom_, DeviceScreenHeight * zoom_);
    setFont(ControlFont(ControlPixelSize, false));
    BuildNavigationBar();

    clientArea_ = new ClientArea(this, raster);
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
        control = edit;
        break;
    }
    case ControlKind::Static: {
        auto* label = new QLabel(text, clientArea_);
        label->setTextFormat(Qt::PlainText);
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
        edit->setText(text);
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
        return edit->text();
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
    clientArea_->update();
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

void DeviceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && events_.shown) {
        events_.shown();
    }
}

QIcon IconFromImage(const IconImage& image) {
    QImage pixels(image.width, image.height, QImage::Format_ARGB32);
    pixels.fill(Qt::transparent);
    for (int y = 0; y < image.height; ++y) {
        const char* row = image.rows[y];
        for (int x = 0; x < image.width && row[x] != '\0'; ++x) {
            const int index = PaletteIndex(row[x]);
            if (index <= 0) {
                continue; // index 0 is the transparent background
            }
            const COLORREF colour = image.palette[index];
            pixels.setPixel(x, y,
                            qRgb(static_cast<int>(colour & 0xFF),
                                 static_cast<int>((colour >> 8) & 0xFF),
                                 static_cast<int>((colour >> 16) & 0xFF)));
        }
    }
    return QIcon(QPixmap::fromImage(pixels));
}
