// The platform's window, dialog and serial functions: each forwards to the
// active backend. Without a backend they fail quietly, as a service that is
// not there.
#include "platform/backend.h"
#include "platform/serial_device.h"
#include "platform/win_crt.h"

#include <cstring>
#include <cwchar>

namespace {
PlatformBackend* Backend = nullptr;
} // namespace

// Held, not owned: nothing here deletes the backend, so the caller must keep it alive for as long
// as it is set. Passing null goes back to the state without a backend, in which the functions
// below return their failure values.
void SetPlatformBackend(PlatformBackend* backend) {
    Backend = backend;
}
PlatformBackend* ActivePlatformBackend() {
    return Backend;
}

// Default serial ports: the POSIX devices in the executable's directory.
HANDLE PlatformBackend::CreateComFile(const wchar_t* deviceName) {
    wchar_t modulePath[512];
    char directory[1024];
    const DWORD length = GetModuleFileName(modulePath, 512);
    // A length of 0 is a failure, and 512 or more means the path did not fit, so a cut path is
    // never taken for a directory. The conversion to a POSIX path must succeed as well.
    if (length == 0 || length >= 512 || !PosixPathFromPlatform(modulePath, directory, 1024)) {
        return INVALID_HANDLE_VALUE;
    }
    char* slash = std::strrchr(directory, '/');
    if (slash == nullptr) {
        return INVALID_HANDLE_VALUE;
    }
    // Cut just after the last slash, so the directory keeps it: "/opt/x/prog" becomes "/opt/x/".
    slash[1] = '\0';
    return OpenComDevice(deviceName, directory);
}

// This and the members below pass the handle on unchanged to the ComDevice functions, so it has to
// be one that CreateComFile got from OpenComDevice. A backend that makes handles of another kind
// needs its own version of the whole group.
BOOL PlatformBackend::SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue) {
    return ComDeviceSetupComm(file, inQueue, outQueue);
}
BOOL PlatformBackend::SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts) {
    return ComDeviceSetTimeouts(file, timeouts);
}
BOOL PlatformBackend::GetCommState(HANDLE file, DCB* settings) {
    return ComDeviceGetState(file, settings);
}
BOOL PlatformBackend::SetCommState(HANDLE file, DCB* settings) {
    return ComDeviceSetState(file, settings);
}
BOOL PlatformBackend::PurgeComm(HANDLE file, DWORD flags) {
    return ComDevicePurge(file, flags);
}
BOOL PlatformBackend::ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead) {
    return ComDeviceRead(file, buffer, bytesToRead, bytesRead);
}
BOOL PlatformBackend::CloseHandle(HANDLE object) {
    return ComDeviceClose(object);
}

BOOL SetDlgItemTextW(HWND dialog, int controlId, const wchar_t* text) {
    return Backend ? Backend->SetDlgItemText(dialog, controlId, text) : FALSE;
}
BOOL SetWindowTextW(HWND window, const wchar_t* text) {
    return Backend ? Backend->SetWindowText(window, text) : FALSE;
}
int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    // 0 is the failure result of a message box and matches no button, so a caller can tell it from
    // an answer.
    return Backend ? Backend->MessageBox(owner, text, caption, type) : 0;
}
// The callback is dropped: the backend learns only the window, the id and the period, so a caller
// cannot count on its own function being called. A result of 0 means that no timer was made.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC /*callback*/) {
    return Backend ? Backend->SetTimer(window, id, elapse) : 0;
}
BOOL KillTimer(HWND window, UINT_PTR id) {
    return Backend ? Backend->KillTimer(window, id) : FALSE;
}
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Backend ? Backend->PostMessage(window, message, wParam, lParam) : FALSE;
}
// The record is reset even without a backend, so the caller never reads leftovers. The device
// context is given only as the result, not in the record, and it comes from the same backend call
// that GetDC uses.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (paint != nullptr) {
        *paint = PAINTSTRUCT{};
    }
    return Backend ? Backend->GetDC(window) : nullptr;
}
// BeginPaint keeps nothing open here, so there is nothing to end.
BOOL EndPaint(HWND /*window*/, const PAINTSTRUCT* /*paint*/) {
    return TRUE;
}
HDC GetDC(HWND window) {
    return Backend ? Backend->GetDC(window) : nullptr;
}
BOOL GetClientRect(HWND window, RECT* rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    // The rectangle is emptied before failing, so a caller that ignores the result computes with a
    // size of zero instead of stray values.
    if (Backend == nullptr) {
        *rect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    return Backend->GetClientRect(window, rect);
}
DWORD GetModuleFileNameW(HMODULE /*module*/, wchar_t* fileName, DWORD size) {
    // 0 is the length that means failure; a buffer without room is refused before the backend
    // could write to it.
    if (Backend == nullptr || fileName == nullptr || size == 0) {
        return 0;
    }
    return Backend->GetModuleFileName(fileName, size);
}
BOOL GetOpenFileNameW(OPENFILENAMEW* record) {
    return Backend && record ? Backend->GetOpenFileName(record) : FALSE;
}
HWND FindWindowW(const wchar_t* className, const wchar_t* windowName) {
    return Backend ? Backend->FindWindow(className, windowName) : nullptr;
}
BOOL SetForegroundWindow(HWND window) {
    return Backend ? Backend->SetForegroundWindow(window) : FALSE;
}
BOOL EndDialog(HWND dialog, INT_PTR result) {
    return Backend ? Backend->EndDialog(dialog, result) : FALSE;
}
void Sleep(DWORD milliseconds) {
    // Without a backend this returns at once, so a loop that waits by sleeping runs without a
    // pause.
    if (Backend != nullptr) {
        Backend->Sleep(milliseconds);
    }
}
// Answered here without asking the backend, so it works before one is set. Classes added through
// RegisterClassW are not found by it.
BOOL GetClassInfoW(HINSTANCE /*instance*/, const wchar_t* className, WNDCLASSW* windowClass) {
    // The one system class the platform offers: the dialog class.
    if (className == nullptr || windowClass == nullptr || std::wcscmp(className, L"Dialog") != 0) {
        return FALSE;
    }
    *windowClass = WNDCLASSW{};
    // A string literal, so the pointer stays valid after the return.
    windowClass->lpszClassName = L"Dialog";
    return TRUE;
}
ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (Backend == nullptr || windowClass == nullptr || windowClass->lpszClassName == nullptr) {
        return 0;
    }
    return Backend->RegisterClass(windowClass);
}
INT_PTR DialogBoxIndirectParamW(HINSTANCE /*instance*/, const DialogTemplate* dialogTemplate,
                                HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    if (Backend == nullptr || dialogTemplate == nullptr || dialogProc == nullptr) {
        // -1 marks a dialog that was never shown; 0 would not do, since a dialog may end with 0 as
        // its own result.
        return -1;
    }
    return Backend->DialogBox(dialogTemplate, owner, dialogProc, initParam);
}
BOOL SHInitExtraControls() {
    return TRUE;
}
// Nothing is set up; the result only tells whether a record was given.
BOOL SHInitDialog(SHINITDLGINFO* info) {
    return info != nullptr ? TRUE : FALSE;
}

// Each name goes to the backend as a serial device, and the access, sharing and creation arguments
// have no effect. Failure is INVALID_HANDLE_VALUE, not null, so callers must compare with that
// value.
HANDLE CreateFileW(const wchar_t* fileName, DWORD /*desiredAccess*/, DWORD /*shareMode*/,
                   void* /*securityAttributes*/, DWORD /*creationDisposition*/,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    return Backend && fileName ? Backend->CreateComFile(fileName) : INVALID_HANDLE_VALUE;
}
BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue) {
    return Backend ? Backend->SetupComm(file, inQueue, outQueue) : FALSE;
}
BOOL SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts) {
    // A null record is stopped here, as in the two state functions below, so the backend can use
    // the pointer without a test.
    return Backend && timeouts ? Backend->SetCommTimeouts(file, timeouts) : FALSE;
}
BOOL GetCommState(HANDLE file, DCB* settings) {
    return Backend && settings ? Backend->GetCommState(file, settings) : FALSE;
}
BOOL SetCommState(HANDLE file, DCB* settings) {
    return Backend && settings ? Backend->SetCommState(file, settings) : FALSE;
}
BOOL PurgeComm(HANDLE file, DWORD flags) {
    return Backend ? Backend->PurgeComm(file, flags) : FALSE;
}
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead,
              void* /*overlapped*/) {
    // The count is cleared before anything can fail, so a caller that looks only at the count sees
    // no bytes after an error.
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (Backend == nullptr || buffer == nullptr || bytesRead == nullptr) {
        return FALSE;
    }
    return Backend->ReadFile(file, buffer, bytesToRead, bytesRead);
}
BOOL CloseHandle(HANDLE object) {
    // Both values that stand for no handle are refused, so the result of a failed CreateFileW can
    // be passed in without reaching the backend.
    if (object == nullptr || object == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    return Backend ? Backend->CloseHandle(object) : FALSE;
}
