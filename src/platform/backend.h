// The interface every platform backend implements: the real Qt backend and
// the scripted test backend. The platform's free functions forward to the
// active backend, so the system's code never knows which one runs.
#pragma once

#include "platform/win_resources.h"
#include "platform/win_serial.h"
#include "platform/win_ui.h"

class PlatformBackend {
  public:
    virtual ~PlatformBackend() = default;

    // Window and dialog services.
    virtual BOOL SetDlgItemText(HWND dialog, int controlId, const wchar_t* text) = 0;
    virtual BOOL SetWindowText(HWND window, const wchar_t* text) = 0;
    virtual int MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) = 0;
    virtual UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse) = 0;
    virtual BOOL KillTimer(HWND window, UINT_PTR id) = 0;
    virtual BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual HDC GetDC(HWND window) = 0;
    virtual BOOL GetClientRect(HWND window, RECT* rect) = 0;
    // The executable's full path in platform form ("\dir\tarnwheel").
    virtual DWORD GetModuleFileName(wchar_t* fileName, DWORD size) = 0;
    virtual BOOL GetOpenFileName(OPENFILENAMEW* record) = 0;
    virtual HWND FindWindow(const wchar_t* className, const wchar_t* windowName) = 0;
    virtual BOOL SetForegroundWindow(HWND window) = 0;
    virtual BOOL EndDialog(HWND dialog, INT_PTR result) = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
    // Window classes and the modal dialog. The dialog runs until EndDialog
    // and returns its end code; -1 when it cannot be created.
    virtual ATOM RegisterClass(const WNDCLASSW* windowClass) = 0;
    virtual INT_PTR DialogBox(const DialogTemplate* dialogTemplate, HWND owner, DLGPROC dialogProc,
                              LPARAM initParam) = 0;

    // Serial ports. By default the POSIX devices of serial_device.h, found in
    // the directory of GetModuleFileName.
    virtual HANDLE CreateComFile(const wchar_t* deviceName);
    virtual BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue);
    virtual BOOL SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts);
    virtual BOOL GetCommState(HANDLE file, DCB* settings);
    virtual BOOL SetCommState(HANDLE file, DCB* settings);
    virtual BOOL PurgeComm(HANDLE file, DWORD flags);
    virtual BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead);
    virtual BOOL CloseHandle(HANDLE object);
};

// Makes backend the one the platform's functions forward to (null: none; the
// functions then fail quietly).
void SetPlatformBackend(PlatformBackend* backend);
PlatformBackend* ActivePlatformBackend();
