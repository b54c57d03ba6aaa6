// The platform for rendering a flight without a display: the program's
// dialog runs here as it would in its window, but the serial port answers
// each of the cycle's reads with the next read cut from a recording, time
// does not pass (Sleep returns at once, a timer tick follows each cycle), and
// after every cycle the raster of the window's device context (the program's
// own pixels, in its own font) is handed on to be saved.
#pragma once

#include "platform/backend.h"
#include "platform/qt/raster_surface.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class RenderBackend : public PlatformBackend {
  public:
    // programPath: the executable's path in the program directory, in
    // platform form. Needs a running QGuiApplication.
    RenderBackend(std::wstring programPath, std::vector<std::string> reads);
    ~RenderBackend() override;
    RenderBackend(const RenderBackend&) = delete;
    RenderBackend& operator=(const RenderBackend&) = delete;

    // Called after every cycle with the frame as it was drawn.
    std::function<void(const QImage& frame)> cycleDrawn;
    // Called for every message box with its caption and text.
    std::function<void(const std::wstring& caption, const std::wstring& text)> boxShown;

    int CyclesRun() const { return cycles_; }
    // How many of the recording's reads the program has taken.
    std::size_t ReadsTaken() const { return nextRead_; }
    const std::wstring& Caption() const { return caption_; }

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
    // Initialises the dialog, presses Start, runs a cycle per read, then
    // presses Done (ok): the end code is the program's.
    INT_PTR DialogBox(const DialogTemplate* dialogTemplate, HWND owner, DLGPROC dialogProc,
                      LPARAM initParam) override;
    HANDLE CreateComFile(const wchar_t* deviceName) override;
    BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue) override;
    BOOL SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts) override;
    BOOL GetCommState(HANDLE file, DCB* settings) override;
    BOOL SetCommState(HANDLE file, DCB* settings) override;
    BOOL PurgeComm(HANDLE file, DWORD flags) override;
    BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead) override;
    BOOL CloseHandle(HANDLE object) override;

  private:
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    HWND Dialog() const;
    HANDLE Port() const;
    INT_PTR Deliver(UINT message, WPARAM wParam, LPARAM lParam);

    std::wstring programPath_;
    std::vector<std::string> reads_;
    std::size_t nextRead_ = 0;
    RasterSurface surface_;
    HDC dc_;
    DLGPROC dialogProc_ = nullptr;
    std::deque<Posted> posted_;
    bool timerArmed_ = false;
    bool portOpen_ = false;
    bool ended_ = false;
    INT_PTR endCode_ = -1;
    int cycles_ = 0;
    std::wstring caption_;
};
