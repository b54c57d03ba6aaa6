/*
 * Answers the program's platform calls from a recording, while DialogBox plays the part of the
 * message loop. Each message goes through Deliver to the dialog procedure, which calls back into
 * this object: SetTimer, PostMessage, ReadFile and EndDialog change timerArmed_, posted_,
 * nextRead_ and ended_, and the loop reads these to choose its next step. Drawing goes to one
 * raster behind one device context. The object registers itself when constructed and withdraws
 * when destroyed, so it must live as long as the program makes platform calls.
 */
#include "render_backend.h"

#include "app/main_window.h"
#include "app/navigation_cycle.h"

#include <cstring>
#include <cwchar>
#include <utility>

namespace {

// The client area of the device window: the screen between the navigation
// bar and the menu bar.
constexpr int ClientWidth = 240;
constexpr int ClientHeight = 268;

// Only the addresses of these two are used, as handles that are non-null and differ from each
// other; nothing is stored in them.
char DialogWindow;
char PortFile;

bool IsPortName(const wchar_t* name) {
    return name != nullptr && std::wcslen(name) == 5 && std::wcsncmp(name, L"COM", 3) == 0 &&
           name[3] >= L'0' && name[3] <= L'8' && name[4] == L':';
}

} // namespace

RenderBackend::RenderBackend(std::wstring programPath, std::vector<std::string> reads)
    : programPath_(std::move(programPath)), reads_(std::move(reads)),
      surface_(ClientWidth, ClientHeight), dc_(CreateTargetDc(&surface_)) {
    SetPlatformBackend(this);
}

RenderBackend::~RenderBackend() {
    // Withdrawn first, so that no platform call reaches a half-destroyed object. surface_ outlives
    // this body, so dc_ is released while its raster still exists.
    SetPlatformBackend(nullptr);
    ReleaseTargetDc(dc_);
}

HWND RenderBackend::Dialog() const {
    return reinterpret_cast<HWND>(&DialogWindow);
}

HANDLE RenderBackend::Port() const {
    return reinterpret_cast<HANDLE>(&PortFile);
}

INT_PTR RenderBackend::Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    return dialogProc_ != nullptr ? dialogProc_(Dialog(), message, wParam, lParam) : FALSE;
}

INT_PTR RenderBackend::DialogBox(const DialogTemplate* /*dialogTemplate*/, HWND /*owner*/,
                                 DLGPROC dialogProc, LPARAM initParam) {
    dialogProc_ = dialogProc;
    Deliver(WM_INITDIALOG, 0, initParam);
    Deliver(WM_COMMAND, ControlStart, 0);
    // Posted messages first, as the message loop takes them; otherwise the
    // next tick of the cycle's timer, at once.
    while (!ended_) {
        // A tick is only the default: a posted message replaces it and is delivered even with the
        // timer off or the reads used up. With three reads and one taken per tick, the fourth pass
        // finds nextRead_ at 3 and leaves the loop.
        Posted message{WM_TIMER, CycleTimer, 0};
        if (!posted_.empty()) {
            message = posted_.front();
            posted_.pop_front();
        } else if (!timerArmed_ || nextRead_ >= reads_.size()) {
            break;
        }
        Deliver(message.message, message.wParam, message.lParam);
        if (message.message == WM_TIMER && message.wParam == CycleTimer) {
            ++cycles_;
            if (cycleDrawn) {
                cycleDrawn(surface_.Image());
            }
        }
    }
    // Done is pressed only when the program has not ended the dialog itself; the result stays -1
    // if EndDialog is not called even then.
    if (!ended_) {
        Deliver(WM_COMMAND, IDOK, 0);
    }
    dialogProc_ = nullptr;
    return ended_ ? endCode_ : -1;
}

BOOL RenderBackend::SetDlgItemText(HWND dialog, int /*controlId*/, const wchar_t* /*text*/) {
    return dialog == Dialog() ? TRUE : FALSE;
}

BOOL RenderBackend::SetWindowText(HWND window, const wchar_t* text) {
    if (window != Dialog() || text == nullptr) {
        return FALSE;
    }
    caption_ = text;
    return TRUE;
}

int RenderBackend::MessageBox(HWND /*owner*/, const wchar_t* text, const wchar_t* caption,
                              UINT /*type*/) {
    if (boxShown) {
        boxShown(caption != nullptr ? caption : L"", text != nullptr ? text : L"");
    }
    return IDOK;
}

UINT_PTR RenderBackend::SetTimer(HWND window, UINT_PTR id, UINT /*elapse*/) {
    if (window != Dialog() || id != CycleTimer) {
        return 0;
    }
    timerArmed_ = true;
    return id;
}

BOOL RenderBackend::KillTimer(HWND window, UINT_PTR id) {
    if (window != Dialog() || id != CycleTimer || !timerArmed_) {
        return FALSE;
    }
    timerArmed_ = false;
    return TRUE;
}

BOOL RenderBackend::PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != Dialog()) {
        return FALSE;
    }
    // Queued, not delivered, so the handler that posts finishes before its message is handled.
    posted_.push_back(Posted{message, wParam, lParam});
    return TRUE;
}

HDC RenderBackend::GetDC(HWND window) {
    return window == Dialog() ? dc_ : nullptr;
}

BOOL RenderBackend::GetClientRect(HWND window, RECT* rect) {
    if (window != Dialog() || rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, ClientWidth, ClientHeight};
    return TRUE;
}

DWORD RenderBackend::GetModuleFileName(wchar_t* fileName, DWORD size) {
    if (fileName == nullptr || size == 0) {
        return 0;
    }
    // The path is cut to leave room for the terminator: with size 10, a path of 10 characters
    // gives 9 and a null.
    const DWORD length = static_cast<DWORD>(programPath_.size()) < size
                             ? static_cast<DWORD>(programPath_.size())
                             : size - 1;
    std::wmemcpy(fileName, programPath_.c_str(), length);
    fileName[length] = L'\0';
    return length;
}

// Nobody is there to choose a route.
BOOL RenderBackend::GetOpenFileName(OPENFILENAMEW* /*record*/) {
    return FALSE;
}

// No other copy of the program counts: the rendering runs on its own.
HWND RenderBackend::FindWindow(const wchar_t* /*className*/, const wchar_t* /*windowName*/) {
    return nullptr;
}

BOOL RenderBackend::SetForegroundWindow(HWND /*window*/) {
    return TRUE;
}

BOOL RenderBackend::EndDialog(HWND dialog, INT_PTR result) {
    if (dialog != Dialog()) {
        return FALSE;
    }
    // Only noted here: the handler runs on to its end, and a tick that ends the dialog still
    // counts as a cycle and hands on its frame.
    ended_ = true;
    endCode_ = result;
    return TRUE;
}

void RenderBackend::Sleep(DWORD /*milliseconds*/) {}

ATOM RenderBackend::RegisterClass(const WNDCLASSW* windowClass) {
    return windowClass != nullptr ? 1 : 0;
}

// A second open fails until CloseHandle. Neither call touches nextRead_, so a reopened port goes
// on where the recording stood.
HANDLE RenderBackend::CreateComFile(const wchar_t* deviceName) {
    if (!IsPortName(deviceName) || portOpen_) {
        return INVALID_HANDLE_VALUE;
    }
    portOpen_ = true;
    return Port();
}

BOOL RenderBackend::SetupComm(HANDLE file, DWORD /*inQueue*/, DWORD /*outQueue*/) {
    return file == Port() && portOpen_ ? TRUE : FALSE;
}

BOOL RenderBackend::SetCommTimeouts(HANDLE file, COMMTIMEOUTS* /*timeouts*/) {
    return file == Port() && portOpen_ ? TRUE : FALSE;
}

BOOL RenderBackend::GetCommState(HANDLE file, DCB* /*settings*/) {
    return file == Port() && portOpen_ ? TRUE : FALSE;
}

BOOL RenderBackend::SetCommState(HANDLE file, DCB* /*settings*/) {
    return file == Port() && portOpen_ ? TRUE : FALSE;
}

// The recording has no line to empty.
BOOL RenderBackend::PurgeComm(HANDLE file, DWORD /*flags*/) {
    return file == Port() && portOpen_ ? TRUE : FALSE;
}

// Each read is one cycle's: the next read of the recording. Once the cycle
// that made it has drawn, its frame is handed on.
BOOL RenderBackend::ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead) {
    if (bytesRead == nullptr) {
        return FALSE;
    }
    *bytesRead = 0;
    if (file != Port() || !portOpen_ || (buffer == nullptr && bytesToRead > 0)) {
        return FALSE;
    }
    // Past the recording's end a read succeeds with no bytes, as one that times out on a serial
    // port does.
    if (nextRead_ >= reads_.size()) {
        return TRUE;
    }
    const std::string& read = reads_[nextRead_];
    ++nextRead_;
    // A read longer than the buffer is cut and its rest dropped, because nextRead_ has already
    // moved on: 300 bytes into a buffer of 256 leave out 44.
    const std::size_t count = read.size() < bytesToRead ? read.size() : bytesToRead;
    std::memcpy(buffer, read.data(), count);
    *bytesRead = static_cast<DWORD>(count);
    return TRUE;
}

BOOL RenderBackend::CloseHandle(HANDLE object) {
    if (object != Port() || !portOpen_) {
        return FALSE;
    }
    portOpen_ = false;
    return TRUE;
}
