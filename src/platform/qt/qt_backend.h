// The real backend of the platform layer, on Qt Widgets: the dialog in a
// device-like window, its messages through one queue on Qt's event loop,
// timers, message boxes, the open-file dialog, the program's own path and
// the single-instance check. Serial ports are the platform's POSIX devices.
// SIGTERM, SIGINT and SIGHUP reach the dialog as a close request; when the
// process is made to exit while the dialog runs (Qt does so when the X
// display goes away), the dialog still gets its close request first, and
// the exit code is LostDisplayExitCode. So it is when another X client
// destroys the window: the dialog gets a close request and ends, and the
// run returns LostDisplayExitCode.
#pragma once

#include "platform/backend.h"
#include "platform/qt/device_window.h"
#include "platform/qt/end_signals.h"
#include "platform/qt/raster_surface.h"
#include "platform/qt/single_instance.h"

#include <QObject>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;
class QTimer;

// How the program was started.
struct QtBackendOptions {
    // The path GetModuleFileNameW reports: the executable's name inside the
    // program directory.
    std::string modulePath;
    // Device pixels per screen pixel; 0: the largest that fits the screen.
    int zoom = 0;
};

class QtBackend : public PlatformBackend {
  public:
    static constexpr int LostDisplayExitCode = 2;

    // argument: argv[0], the executable as it was started. Needs a running
    // QApplication.
    explicit QtBackend(const char* argument);
    explicit QtBackend(QtBackendOptions options);
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    // The window of the running dialog, or null.
    DeviceWindow* Window() const { return window_.get(); }
    // The handle of the running dialog, or null.
    HWND Dialog() const;
    // A copy already ran on another program directory, so this start opened
    // none.
    bool StartRefused() const { return startRefused_; }

    BOOL SetDlgItemText(HWND dialog, int controlId, const wchar_t* text) override;
    BOOL SetWindowText(HWND window, const wchar_t* text) override;
    int MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) override;
    UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse) override;
    BOOL KillTimer(HWND window, UINT_PTR id) override;
    BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    HDC GetDC(HWND window) override;
    BOOL GetClientRect(HWND window, RECT* rect) override;
    DWORD GetModuleFileName(wchar_t* fileName, DWORD size) override;
    BOOL GetOpenFileName(OPENFILENAMEW* record) override;
    HWND FindWindow(const wchar_t* className, const wchar_t* windowName) override;
    BOOL SetForegroundWindow(HWND window) override;
    BOOL EndDialog(HWND dialog, INT_PTR result) override;
    void Sleep(DWORD milliseconds) override;
    ATOM RegisterClass(const WNDCLASSW* windowClass) override;
    INT_PTR DialogBox(const DialogTemplate* dialogTemplate, HWND owner, DLGPROC dialogProc,
                      LPARAM initParam) override;

  private:
    struct RegisteredClass {
        std::wstring name;
        HICON icon;
    };
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    const RegisteredClass* FindClass(const wchar_t* name) const;
    bool IsDialog(HWND window) const;
    std::string ProgramDirectory() const;
    QWidget* OwnerWindow(HWND owner) const;
    int Zoom() const;

    // Every message but WM_INITDIALOG reaches the dialog procedure through
    // this queue, one per turn of the event loop (nested loops included); a
    // timer tick with nothing waiting before it is delivered in its own turn.
    void Queue(UINT message, WPARAM wParam, LPARAM lParam);
    bool IsQueued(UINT message, WPARAM wParam) const;
    void ScheduleDelivery();
    void DeliverNext();
    void Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTimerTick(UINT_PTR id);
    void EndRun();
    void RequestEnd();
    void CloseModalWindows();
    static void OnProcessExit();

    std::string executablePath_;
    int zoom_ = 0;
    std::vector<RegisteredClass> classes_;
    RasterSurface raster_;
    HDC dc_;

    std::unique_ptr<DeviceWindow> window_;
    std::wstring windowClass_;
    DLGPROC dialogProc_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool running_ = false;
    bool ended_ = false;        // EndDialog came: no further boxes
    bool endRequested_ = false; // a signal came before the dialog ran
    bool windowLost_ = false;   // another X client destroyed the window
    INT_PTR endCode_ = 0;
    bool startRefused_ = false;

    QObject deliveryContext_;
    std::deque<Message> queue_;
    bool deliveryScheduled_ = false;
    std::map<UINT_PTR, std::unique_ptr<QTimer>> timers_;

    InstanceListener listener_;
    RunningInstance runningCopy_;
    EndSignals endSignals_;
};
