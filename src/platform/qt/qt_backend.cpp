/*
 * Answers window-system calls for one dialog on top of Qt. Handles are addresses of two static
 * bytes, so calls on the dialog first check through IsDialog that the handle is the dialog's and
 * that the dialog runs, and otherwise leave window_ alone. FindWindow may instead connect to
 * another copy of the program and hand out that copy's handle, which SetForegroundWindow then uses
 * to ask it to raise its window. ended_ keeps message boxes and file dialogs from opening once the
 * dialog is over.
 */
#include "platform/qt/qt_backend.h"

#include "platform/draw_target.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/message_box.h"
#include "platform/qt/module_path.h"
#include "platform/qt/running_dialog.h"
#include "platform/time_scale.h"
#include "platform/win_crt.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <thread>
#include <utility>

namespace {

// The handles of the running dialog and of another copy's window. Both are
// even addresses, so the lowest bit SetForegroundWindow may carry can go.
alignas(4) char DialogToken;
alignas(4) char RunningCopyToken;

HWND WithoutLowestBit(HWND window) {
    return reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) &
                                  ~static_cast<std::uintptr_t>(1));
}

} // namespace

HWND DialogHandle() {
    return reinterpret_cast<HWND>(&DialogToken);
}

HWND RunningCopyHandle() {
    return reinterpret_cast<HWND>(&RunningCopyToken);
}

QtBackend::QtBackend(const char* argument)
    : QtBackend(QtBackendOptions{ExecutablePathFromArgument(argument), 0}) {}

// Member order matters here: dc_ is created on raster_, so raster_ has to be declared before it,
// and endSignals_ comes last, so its callback is set up on an otherwise complete backend.
QtBackend::QtBackend(QtBackendOptions options)
    : executablePath_(std::move(options.modulePath)), zoom_(options.zoom),
      raster_(ClientAreaWidth, ClientAreaHeight), dc_(CreateTargetDc(&raster_)),
      endSignals_([this] { RequestEnd(); }) {
    // The dialog's own loop decides when the program ends, not its windows.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // A static local is initialised once, so OnProcessExit is registered once per process however
    // many backends are made.
    static const bool exitHandlerInstalled = std::atexit(OnProcessExit) == 0;
    (void)exitHandlerInstalled;
}

QtBackend::~QtBackend() {
    if (RunningBackend == this) {
        RunningBackend = nullptr;
    }
    // The body clears timers, listener and window while the other members still exist, and
    // releases dc_ before raster_, on which it was made, is destroyed.
    timers_.clear();
    listener_.Close();
    window_.reset();
    ReleaseTargetDc(dc_);
}

HWND QtBackend::Dialog() const {
    return running_ ? DialogHandle() : nullptr;
}

bool QtBackend::IsDialog(HWND window) const {
    // DialogHandle is a fixed address, so without running_ a handle kept from an ended dialog
    // would still match.
    return running_ && window != nullptr && window == DialogHandle();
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
    // The slash stays: "/opt/app/run" gives "/opt/app/". A path without one means the working
    // directory.
    return slash == std::string::npos ? std::string(".") : executablePath_.substr(0, slash + 1);
}

QWidget* QtBackend::OwnerWindow(HWND owner) const {
    return IsDialog(owner) ? window_.get() : nullptr;
}

int QtBackend::Zoom() const {
    // A zoom of 0 is worked out from the screen's free height on each call, so it follows a
    // changed screen.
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
    return window_->SetControlText(controlId, text) ? TRUE : FALSE;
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
    RunMessageBox(OwnerWindow(owner), text, caption);
    return IDOK;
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
    // A path of 9 characters fits a size of 10 and returns 9. One of 10 leaves 9 characters and
    // the null, and returns 10.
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
    // The own dialog comes first, so a running program does not find itself as another copy.
    if (running_ && windowClass_ == className) {
        return DialogHandle();
    }
    // An open connection is used again rather than made anew, and stays in runningCopy_ for
    // SetForegroundWindow.
    if (runningCopy_.IsConnected() || runningCopy_.Connect(InstanceSocketPath(className))) {
        return RunningCopyHandle();
    }
    return nullptr;
}

BOOL QtBackend::SetForegroundWindow(HWND window) {
    const HWND target = WithoutLowestBit(window);
    if (target == RunningCopyHandle()) {
        QString directory;
        // The raise is requested before the directories are compared, as its answer brings the
        // other copy's directory; a start that is refused has asked for it too.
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

void QtBackend::Sleep(DWORD milliseconds) {
    // At a time scale of 2, 100 milliseconds become 50.
    const double scaled = static_cast<double>(milliseconds) / PlatformTimeScale();
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(scaled));
}

ATOM QtBackend::RegisterClass(const WNDCLASSW* windowClass) {
    // A name can be registered once; a second try gets 0 and leaves the first icon in place.
    if (windowClass->lpszClassName == nullptr || FindClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    classes_.push_back(RegisteredClass{windowClass->lpszClassName, windowClass->hIcon});
    // The atom is the class's place counted from 1, which leaves 0 to mean failure.
    return static_cast<ATOM>(classes_.size());
}
