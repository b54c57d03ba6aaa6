// Running the dialog modally in its window, and ending it: by EndDialog, by
// a signal, or by the process exiting under it.
#include "platform/qt/qt_backend.h"

#include "platform/qt/icon_image.h"
#include "platform/qt/running_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {

constexpr WPARAM SizeRestored = 0;

LPARAM PackSize(int width, int height) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(height) << 16) |
                               static_cast<std::uint32_t>(width & 0xFFFF));
}

} // namespace

// The backend whose dialog runs and the thread it runs on, for the exit
// handler.
QtBackend* RunningBackend = nullptr;
std::thread::id DialogThread;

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
    backend->dialogProc_(DialogHandle(), WM_CLOSE, 0, 0);
    _exit(LostDisplayExitCode);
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
    events.destroyed = [this] {
        // Without its window the run cannot go on: it ends as when the
        // display goes away.
        windowLost_ = true;
        std::fputs("tarnwheel: the window was destroyed by another program; ending\n", stderr);
        RequestEnd();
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
    windowLost_ = false;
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
    return windowLost_ ? LostDisplayExitCode : endCode_;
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
