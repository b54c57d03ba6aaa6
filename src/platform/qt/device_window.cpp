/*
 * Builds the dialog's window out of Qt widgets and turns what happens to them into the callbacks
 * of DeviceWindowEvents. The constructor makes the bars, the client area and one control per
 * template item, all sized in device pixels times the zoom, and then creates the native window,
 * whose expose events and destruction it watches. Buttons and keys both end in events_.command.
 * Texts go to a control by its identifier; that of a hidden edit waits in hiddenTexts_ until
 * eventFilter sees the edit shown.
 */
#include "platform/qt/device_window.h"

#include "platform/qt/client_area.h"
#include "platform/qt/window_destroy_filter.h"
#include "platform/win_ui.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QWindow>

namespace {

// The navigation bar: white caption on dark blue, the Done button at the right.
const QColor NavigationBarColour(0, 51, 153);
const QColor MenuBarColour(214, 211, 206);
constexpr int CaptionPixelSize = 12;
constexpr int ControlPixelSize = 10;
// In device pixels, before the zoom: the button spans 208 to 236 of the 240 across, and 3 to 23 of
// the bar's 26 down.
constexpr int DoneButtonLeft = 208;
constexpr int DoneButtonTop = 3;
constexpr int DoneButtonWidth = 28;
constexpr int DoneButtonHeight = 20;

// The commands of the template's buttons, which keys give as well.
constexpr int StartCommand = 4002;
constexpr int RouteCommand = 4005;
constexpr int ZoomOutCommand = 4006;
constexpr int ZoomInCommand = 4007;

// The widest texts of the position labels: the most degrees and minutes of
// latitude and longitude, in a font whose digits are all as wide.
const char* const WidestLabelTexts[] = {"LO 180 59", "LA 90 59"};

// A plain child widget paints no background of its own unless autoFillBackground is set, so the
// palette colour alone would not show.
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

int CommandForKey(int key) {
    switch (key) {
    case Qt::Key_Plus:
    // The = key counts as + because many keyboards give + only with Shift.
    case Qt::Key_Equal:
        return ZoomInCommand;
    case Qt::Key_Minus:
        return ZoomOutCommand;
    // Only the key code is compared, so S gives the command with or without Shift.
    case Qt::Key_S:
        return StartCommand;
    case Qt::Key_R:
        return RouteCommand;
    default:
        return 0;
    }
}

DeviceWindow::DeviceWindow(const DialogTemplate& dialogTemplate, const RasterSurface& raster,
                           int zoom, DeviceWindowEvents events)
    : zoom_(zoom), events_(std::move(events)) {
    // A fixed size keeps the window at the whole zoom: 480 x 640 at zoom 2.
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

    // The controls are children of clientArea_, so it must exist by now; later items lie over
    // earlier ones.
    for (int i = 0; i < dialogTemplate.itemCount; ++i) {
        BuildControl(dialogTemplate.items[i]);
    }
    SetCaption(TextOf(dialogTemplate.caption));

    // The window system's requests to paint (the window shown or uncovered)
    // reach the top-level window as expose events; its destruction by
    // another X client only as a native event.
    create();
    // Expose events go to the QWindow and not to this widget, hence the filter on the handle,
    // which is there only after create().
    windowHandle()->installEventFilter(this);
    // destroyFilter_ is the last member declared and so the first destroyed: events_, which this
    // callback reads, outlives it.
    destroyFilter_ = std::make_unique<WindowDestroyFilter>(winId(), [this] {
        if (events_.destroyed) {
            events_.destroyed();
        }
    });
}

// Defined here, where WindowDestroyFilter is complete; the header only declares it, and the
// unique_ptr needs the full type to delete it.
DeviceWindow::~DeviceWindow() = default;

bool DeviceWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        // The kept text is set before the edit handles its own show event, so its first paint has
        // it already. The entry is then erased, which invalidates the iterator, so the loop must
        // stop there.
        for (auto kept = hiddenTexts_.begin(); kept != hiddenTexts_.end(); ++kept) {
            if (Control(kept->first) == watched) {
                static_cast<QLineEdit*>(watched)->setText(QString::fromStdWString(kept->second));
                hiddenTexts_.erase(kept);
                break;
            }
        }
    }
    // An expose event also comes when the window gets covered or hidden; isExposed() leaves only
    // those that need a paint.
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed() && events_.paintRequest) {
        events_.paintRequest();
    }
    return QWidget::eventFilter(watched, event);
}

QFont DeviceWindow::ControlFont(int pixelSize, bool bold) const {
    QFont font = ViewFont();
    // Set in pixels, not points, so that the text grows with the zoom and not with the display's
    // resolution: 12 at zoom 2 is 24.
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
    // The caption runs from 4 to 204, four device pixels short of the Done button at 208.
    caption_->setGeometry(4 * zoom_, 0, (DoneButtonLeft - 8) * zoom_, NavigationBarHeight * zoom_);

    auto* done = new QPushButton(QStringLiteral("ok"), bar);
    done->setFont(ControlFont(ControlPixelSize, true));
    done->setGeometry(DoneButtonLeft * zoom_, DoneButtonTop * zoom_, DoneButtonWidth * zoom_,
                      DoneButtonHeight * zoom_);
    // Neither a click nor Tab moves the keyboard focus to this button, so the keys keep going
    // where they went.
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
        // Copied for the lambda, which runs long after the reference to the item is gone.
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
        // Without this, QLabel guesses the format and could take a text with tags for rich text.
        label->setTextFormat(Qt::PlainText);
        QStringList widest;
        for (const char* widestText : WidestLabelTexts) {
            widest.append(QString::fromLatin1(widestText));
        }
        QFont labelFont = ControlFont(ControlPixelSize, false);
        // Measured with the widest texts, not the present one, so the font keeps its size as the
        // position changes. At zoom 2 the search starts at 20 pixels and goes down until both
        // texts fit.
        labelFont.setPixelSize(FittingPixelSize(labelFont, ControlPixelSize * zoom_,
                                                DialogUnitsToPixelsX(item.cx) * zoom_, widest));
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        FillBackground(label, Qt::white);
        control = label;
        break;
    }
    }
    // Rounded to device pixels first and multiplied afterwards, so that controls stay on the
    // raster's grid: y = 1 gives 1.625, rounded to 2, and 4 at zoom 2, where rounding last would
    // give 3.
    control->setGeometry(DialogUnitsToPixelsX(item.x) * zoom_, DialogUnitsToPixelsY(item.y) * zoom_,
                         DialogUnitsToPixelsX(item.cx) * zoom_,
                         DialogUnitsToPixelsY(item.cy) * zoom_);
    control->setVisible((item.style & WS_VISIBLE) != 0);
    // The map only finds controls; clientArea_ owns them as their parent. Of two items with the
    // same identifier, the later one is found.
    controls_[item.id] = control;
}

QWidget* DeviceWindow::Control(int controlId) const {
    const auto control = controls_.find(controlId);
    return control != controls_.end() ? control->second : nullptr;
}

bool DeviceWindow::SetControlText(int controlId, const QString& text) {
    QWidget* control = Control(controlId);
    // A text set again as it was changes nothing on the screen, and asks
    // for no repaint.
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        if (button->text() != text) {
            button->setText(text);
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // A hidden edit (the panel that shows each cycle's received text)
        // keeps its text until it is shown: setText lays the whole text out,
        // most of what a cycle costs in the window.
        if (edit->isHidden()) {
            // Only the latest text is kept; one set before the edit is shown replaces the one
            // waiting.
            hiddenTexts_[controlId] = text.toStdWString();
        } else {
            // A text still waiting would overwrite this newer one at the next show.
            hiddenTexts_.erase(controlId);
            edit->setText(text);
        }
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->text() != text) {
            label->setText(text);
        }
    } else {
        // An unknown identifier ends here too, since qobject_cast of a null pointer gives null.
        return false;
    }
    return true;
}

bool DeviceWindow::SetControlText(int controlId, const wchar_t* text) {
    // The hidden panel's text is kept as it came, converted only when it is
    // shown or asked for: the whole received text, every cycle.
    auto* edit = qobject_cast<QLineEdit*>(Control(controlId));
    // isHidden() asks about the edit itself, not its parents: a visible edit in a window not yet
    // shown takes its text at once.
    if (edit != nullptr && edit->isHidden()) {
        hiddenTexts_[controlId].assign(text);
        return true;
    }
    return SetControlText(controlId, QString::fromWCharArray(text));
}

QString DeviceWindow::ControlText(int controlId) const {
    QWidget* control = Control(controlId);
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const auto kept = hiddenTexts_.find(controlId);
        // While the edit is hidden its own text may be out of date, so the waiting one is the
        // answer.
        return kept != hiddenTexts_.end() && edit->isHidden()
                   ? QString::fromStdWString(kept->second)
                   : edit->text();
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
    // raise() does not restore a minimized window, so that comes first.
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
}

void DeviceWindow::closeEvent(QCloseEvent* event) {
    // Set through AllowClose when the run ends; until then the window stays open whatever asks it
    // to close.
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
    // A key held down gives its command once; repeats and other keys get Qt's default handling.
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
    // A spontaneous show comes from the window system, such as a restore after minimizing; only
    // the program's own show is reported.
    if (!event->spontaneous() && events_.shown) {
        events_.shown();
    }
}
