#include "platform/qt/qt_backend.h"

#include "platform/draw_target.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/module_path.h"
#include "platform/time_scale.h"
#include "platform/win_crt.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {

// The handles of the running dialog and of another copy's window. Both are
// even addresses, so the lowest bit SetForegroundWindow may carry can go.
alignas(4) char DialogToken;
alignas(4) char RunningCopyToken;

HWND HandleOf(char& token) {
    return reinterpret_cast<HWND>(&token);
}

HWND WithoutLowestBit(HWND window) {
    return reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) &
                                  ~static_cast<std::uintptr_t>(1));
}

constexpr WPARAM SizeRestored = 0;
// The shortest timer period the platform runs; shorter ones are raised to it.
constexpr UINT MinimumTimerPeriod = 10;

// The backend whose dialog runs and the thread it runs on, for the exit
// handler.
QtBackend* RunningBackend = nullptr;
std::thread::id DialogThread;

// A window manager draws the caption in its own title font beside its own
// buttons, and shortens a caption that does not fit; a box is made wide
// enough for its caption in a bold title font a quarter larger than the
// application's, with room for an icon and three buttons of title height.
constexpr double CaptionFontAllowance = 1.25;
constexpr int TitleButtonsAllowance = 4;

void WidenForCaption(QMessageBox* box) {
    QFont titleFont = QApplication::font(box);
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int captionWidth = static_cast<int>(
        std::ceil(metrics.horizontalAdvance(box->windowTitle()) * CaptionFontAllowance));
    const int width = captionWidth + TitleButtonsAllowance * 2 * metrics.height();
    // QMessageBox sizes itself from its layout, so the width goes in as a
    // spacer across the layout's whole width.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

LPARAM PackSize(int width, int height) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(height) << 16) |
                               static_cast<std::uint32_t>(width & 0xFFFF));
}

} // namespace

QtBackend::QtBackend(const char* argument)
    : QtBackend(QtBackendOptions{ExecutablePathFromArgument(argument), 0}) {}

QtBackend::QtBackend(QtBackendOptions options)
    : executablePath_(std::move(options.modulePath)), zoom_(options.zoom),
      raster_(ClientAreaWidth, ClientAreaHeight), dc_(CreateTargetDc(&raster_)),
      endSignals_([this] { RequestEnd(); }) {
    // The dialog's own loop decides when the program ends, not its windows.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    static const bool exitHandlerInstalled = std::atexit(OnProcessExit) == 0;
    (void)exitHandlerInstalled;
}

QtBackend::~QtBackend() {
    if (RunningBackend == this) {
        RunningBackend = nullptr;
    }
    timers_.clear();
    listener_.Close();
    window_.reset();
    ReleaseTargetDc(dc_);
}

HWND QtBackend::Dialog() const {
    return running_ ? HandleOf(DialogToken) : nullptr;
}

bool QtBackend::IsDialog(HWND window) const {
    return running_ && window != nullptr && window == HandleOf(DialogToken);
}

const QtBackend::RegisteredClass* QtBackend::FindClass(const wchar_t* name) const {
    for (const RegisteredClass& windowClass : classes_) {
        if (windowClass.name == name) {
            return &windowClass;
        }
    }
    return nullptr;
}

std::string QtBackend::ProgramDirectory() const {
    const std::size_t slash = executablePath_.rfind('/');
    return slash == std::string::npos ? std::string(".") : executablePath_.substr(0, slash + 1);
}

QWidget* QtBackend::OwnerWindow(HWND owner) const {
    return IsDialog(owner) ? window_.get() : nullptr;
}

int QtBackend::Zoom() const {
    if (zoom_ > 0) {
        return zoom_;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? DeviceZoomFor(screen->availableGeometry().height()) : 1;
}

BOOL QtBackend::SetDlgItemText(HWND dialog, int controlId, const wchar_t* text) {
    if (!IsDialog(dialog) || text == nullptr) {
        return FALSE;
    }
    return window_->SetControlText(controlId, QString::fromWCharArray(text)) ? TRUE : FALSE;
}

BOOL QtBackend::SetWindowText(HWND window, const wchar_t* text) {
    if (!IsDialog(window) || text == nullptr) {
        return FALSE;
    }
    window_->SetCaption(QString::fromWCharArray(text));
    return TRUE;
}

int QtBackend::MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT /*type*/) {
    // Once the dialog has ended (the program ends), no box waits for a click.
    if (ended_) {
        return IDOK;
    }
    // Only the OK box is offered. The text is outside data as often as not,
    // so it is never read as markup.
    QMessageBox box(OwnerWindow(owner));
    box.setTextFormat(Qt::PlainText);
    box.setText(text != nullptr ? QString::fromWCharArray(text) : QString());
    box.setWindowTitle(caption != nullptr ? QString::fromWCharArray(caption) : QString());
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    WidenForCaption(&box);
    box.exec();
    return IDOK;
}

UINT_PTR QtBackend::SetTimer(HWND window, UINT_PTR id, UINT elapse) {
    if (!IsDialog(window)) {
        return 0;
    }
    std::unique_ptr<QTimer>& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // A coarse timer drifts by up to 5 % a tick; the cycle's speed
        // arithmetic takes every period as exactly its length.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, &deliveryContext_,
                         [this, id] { OnTimerTick(id); });
    }
    // Faster than real time only when the demo or a test has set a scale.
    const double scaled = static_cast<double>(elapse) / PlatformTimeScale();
    const double period = std::clamp(scaled, static_cast<double>(MinimumTimerPeriod), 2147483647.0);
    timer->start(static_cast<int>(period));
    return id;
}

BOOL QtBackend::KillTimer(HWND window, UINT_PTR id) {
    if (!IsDialog(window)) {
        return FALSE;
    }
    return timers_.erase(id) != 0 ? TRUE : FALSE;
}

BOOL QtBackend::PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsDialog(window)) {
        return FALSE;
    }
    Queue(message, wParam, lParam);
    return TRUE;
}

HDC QtBackend::GetDC(HWND window) {
    return IsDialog(window) ? dc_ : nullptr;
}

BOOL QtBackend::GetClientRect(HWND window, RECT* rect) {
    if (!IsDialog(window)) {
        *rect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *rect = RECT{0, 0, ClientAreaWidth, ClientAreaHeight};
    return TRUE;
}

DWORD QtBackend::GetModuleFileName(wchar_t* fileName, DWORD size) {
    if (fileName == nullptr || size == 0) {
        return 0;
    }
    wchar_t path[4096];
    if (!PlatformPathFromPosix(executablePath_.c_str(), path, 4096)) {
        fileName[0] = L'\0';
        return 0;
    }
    const std::size_t length = std::wcslen(path);
    if (length < size) {
        std::wmemcpy(fileName, path, length + 1);
        return static_cast<DWORD>(length);
    }
    // Cut to the buffer; the full size tells the caller it did not fit.
    std::wmemcpy(fileName, path, size - 1);
    fileName[size - 1] = L'\0';
    return size;
}

BOOL QtBackend::GetOpenFileName(OPENFILENAMEW* record) {
    if (ended_) {
        return FALSE;
    }
    return RunOpenFileDialog(OwnerWindow(record->hwndOwner), record, ProgramDirectory());
}

HWND QtBackend::FindWindow(const wchar_t* className, const wchar_t* /*windowName*/) {
    // Windows are found by class; the title of another copy's window is not
    // known here.
    if (className == nullptr) {
        return nullptr;
    }
    if (running_ && windowClass_ == className) {
        return HandleOf(DialogToken);
    }
    if (runningCopy_.IsConnected() || runningCopy_.Connect(InstanceSocketPath(className))) {
        return HandleOf(RunningCopyToken);
    }
    return nullptr;
}

BOOL QtBackend::SetForegroundWindow(HWND window) {
    const HWND target = WithoutLowestBit(window);
    if (target == HandleOf(RunningCopyToken)) {
        QString directory;
        const bool raised = runningCopy_.RequestRaise(&directory);
        // The new start ends without a window of its own: say where the
        // running copy keeps its files, which may not be where this one would.
        if (!directory.isEmpty() && !IsSameDirectory(directory, ProgramDirectory())) {
            std::fprintf(stderr, "tarnwheel: %s was not opened: a copy already runs on %s\n",
                         ProgramDirectory().c_str(), QFile::encodeName(directory).constData());
            startRefused_ = true;
            return FALSE;
        }
        if (!directory.isEmpty()) {
            std::fprintf(stderr,
                         "tarnwheel: already running with the program directory %s; "
                         "its window was brought to the front\n",
                         QFile::encodeName(directory).constData());
        } else {
            std::fprintf(stderr,
                         "tarnwheel: already running; its window was brought to the front\n");
        }
        return raised ? TRUE : FALSE;
    }
    if (IsDialog(target)) {
        window_->Activate();
        return TRUE;
    }
    return FALSE;
}

BOOL QtBackend::EndDialog(HWND dialog, INT_PTR result) {
    if (!IsDialog(dialog)) {
        return FALSE;
    }
    running_ = false;
    ended_ = true;
    endCode_ = result;
    // A box or the file dialog still open (the end came from a signal while
    // it waited) closes, so that the dialog's loop can return.
    CloseModalWindows();
    if (loop_ != nullptr) {
        loop_->exit();
    }
    return TRUE;
}

void QtBackend::CloseModalWindows() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* modal = qobject_cast<QDialog*>(widget);
        if (modal != nullptr && modal->isVisible()) {
            modal->reject();
        }
    }
}

void QtBackend::RequestEnd() {
    if (running_) {
        if (!IsQueued(WM_CLOSE, 0)) {
            Queue(WM_CLOSE, 0, 0);
        }
    } else if (!ended_) {
        endRequested_ = true; // delivered once the dialog runs
    }
}

void QtBackend::OnProcessExit() {
    // exit() while the dialog runs: Qt's X11 plugin ends the process so
    // when the connection to the display breaks. The dialog ends as on a
    // close request (status file written, port closed), then the process
    // ends at once, with its own code, without touching the lost display.
    QtBackend* backend = RunningBackend;
    if (backend == nullptr || !backend->running_ || backend->dialogProc_ == nullptr ||
        std::this_thread::get_id() != DialogThread) {
        return;
    }
    RunningBackend = nullptr;
    backend->dialogProc_(HandleOf(DialogToken), WM_CLOSE, 0, 0);
    _exit(LostDisplayExitCode);
}

void QtBackend::Sleep(DWORD milliseconds) {
    const double scaled = static_cast<double>(milliseconds) / PlatformTimeScale();
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(scaled));
}

ATOM QtBackend::RegisterClass(const WNDCLASSW* windowClass) {
    if (windowClass->lpszClassName == nullptr || FindClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    classes_.push_back(RegisteredClass{windowClass->lpszClassName, windowClass->hIcon});
    return static_cast<ATOM>(classes_.size());
}

INT_PTR QtBackend::DialogBox(const DialogTemplate* dialogTemplate, HWND /*owner*/,
                             DLGPROC dialogProc, LPARAM initParam) {
    if (running_ || window_ != nullptr) {
        return -1; // one dialog at a time
    }
    const RegisteredClass* windowClass = nullptr;
    if (dialogTemplate->className != nullptr) {
        windowClass = FindClass(dialogTemplate->className);
        if (windowClass == nullptr) {
            return -1;
        }
    }

    DeviceWindowEvents events;
    events.command = [this](int controlId) {
        Queue(WM_COMMAND, static_cast<WPARAM>(controlId & 0xFFFF), 0);
    };
    events.closeRequest = [this] { Queue(WM_CLOSE, 0, 0); };
    events.paintRequest = [this] {
        if (!IsQueued(WM_PAINT, 0)) {
            Queue(WM_PAINT, 0, 0);
        }
    };
    events.shown = [this] {
        Queue(WM_SHOWWINDOW, TRUE, 0);
        Queue(WM_SIZE, SizeRestored, PackSize(ClientAreaWidth, ClientAreaHeight));
    };
    window_ = std::make_unique<DeviceWindow>(*dialogTemplate, raster_, Zoom(), std::move(events));
    const IconImage* icon = windowClass != nullptr ? IconOfHandle(windowClass->icon) : nullptr;
    if (icon != nullptr) {
        window_->setWindowIcon(IconFromImage(*icon));
    }

    windowClass_ = windowClass != nullptr ? windowClass->name : std::wstring();
    dialogProc_ = dialogProc;
    endCode_ = 0;
    running_ = true;
    ended_ = false;
    RunningBackend = this;
    DialogThread = std::this_thread::get_id();
    if (endRequested_) {
        endRequested_ = false;
        Queue(WM_CLOSE, 0, 0);
    }
    if (windowClass != nullptr) {
        // A new start is told where this copy keeps its files.
        const QString directory = QFile::decodeName(QByteArray::fromStdString(ProgramDirectory()));
        listener_.Listen(InstanceSocketPath(windowClass_.c_str()), directory, [this] {
            if (window_ != nullptr) {
                window_->Activate();
            }
        });
    }

    QEventLoop loop;
    loop_ = &loop;
    Dispatch(WM_INITDIALOG, 0, initParam);
    if (running_) {
        window_->show();
        loop.exec();
    }
    loop_ = nullptr;
    EndRun();
    return endCode_;
}

void QtBackend::EndRun() {
    running_ = false;
    RunningBackend = nullptr;
    timers_.clear();
    queue_.clear();
    listener_.Close();
    window_->AllowClose();
    window_->hide();
    window_.reset();
    dialogProc_ = nullptr;
    windowClass_.clear();
}

void QtBackend::Queue(UINT message, WPARAM wParam, LPARAM lParam) {
    queue_.push_back(Message{message, wParam, lParam});
    ScheduleDelivery();
}

bool QtBackend::IsQueued(UINT message, WPARAM wParam) const {
    return std::any_of(queue_.begin(), queue_.end(), [&](const Message& queued) {
        return queued.message == message && queued.wParam == wParam;
    });
}

void QtBackend::ScheduleDelivery() {
    if (deliveryScheduled_ || queue_.empty()) {
        return;
    }
    deliveryScheduled_ = true;
    QMetaObject::invokeMethod(
        &deliveryContext_,
        [this] {
            deliveryScheduled_ = false;
            DeliverNext();
        },
        Qt::QueuedConnection);
}

void QtBackend::DeliverNext() {
    if (queue_.empty()) {
        return;
    }
    const Message next = queue_.front();
    queue_.pop_front();
    // The rest is delivered on later turns, also while this message's
    // handler runs a nested loop (a message box, the file dialog).
    ScheduleDelivery();
    Dispatch(next.message, next.wParam, next.lParam);
}

void QtBackend::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!running_ || dialogProc_ == nullptr) {
        return;
    }
    dialogProc_(HandleOf(DialogToken), message, wParam, lParam);
    if (window_ != nullptr) {
        window_->RefreshClientArea();
    }
}

void QtBackend::OnTimerTick(UINT_PTR id) {
    // At most one timer message per timer waits; a slow cycle gets no backlog.
    if (running_ && !IsQueued(WM_TIMER, id)) {
        Queue(WM_TIMER, id, 0);
    }
}
