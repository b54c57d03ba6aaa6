/*
 * Stands in for the window system, the file dialog and the serial port, so that a test can drive
 * the program in one thread. Constructing a TestBackend registers it as the platform backend, and
 * calls then record their arguments or answer from scripted state. DialogBox stores the dialog
 * procedure, through which Send delivers at once and DeliverPosted empties the queue that
 * PostMessage and TickTimer fill. Serial calls use queued chunks, or the base class when
 * realSerial_ is set.
 */
#include "support/test_backend.h"

#include "platform/win_crt.h"

#include <QGuiApplication>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Only its address matters: it serves as the dialog's window handle and is compared, not read.
char DialogWindow;

constexpr int ClientWidth = 240;
constexpr int ClientHeight = 268;

// The trailing slash lets file names be appended directly. An empty result means the directory
// could not be made.
std::string MakeTemporaryDirectory() {
    char pattern[] = "/tmp/tarnwheel-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? std::string(made) + "/" : std::string();
}

// Accepts exactly "COM0:" to "COM8:". The length test comes first, so indexes 3 and 4 are valid.
bool IsPortName(const wchar_t* name) {
    return name != nullptr && std::wcslen(name) == 5 && std::wcsncmp(name, L"COM", 3) == 0 &&
           name[3] >= L'0' && name[3] <= L'8' && name[4] == L':';
}

} // namespace

// Takes argc by reference because QGuiApplication keeps a reference to it; argc and argv must
// outlive the application. A second call creates no new application but sets the locale again.
void InitTestEnvironment(int& argc, char** argv) {
    if (QGuiApplication::instance() == nullptr) {
        // The final 0 keeps a platform already chosen in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Deliberately not deleted, so it lasts until the process ends.
        static QGuiApplication* application = new QGuiApplication(argc, argv);
        (void)application;
    }
    // After Qt, which sets the user's locale: numbers and wide text as the
    // program reads them.
    std::setlocale(LC_ALL, "C.UTF-8");
}

TestBackend::TestBackend()
    : programDir_(MakeTemporaryDirectory()), surface_(ClientWidth, ClientHeight),
      dc_(CreateTargetDc(&surface_)) {
    // Registered last, once the directory, the surface and its context exist.
    SetPlatformBackend(this);
}

TestBackend::~TestBackend() {
    // Unregistered first, before the context and the files go away.
    SetPlatformBackend(nullptr);
    ReleaseTargetDc(dc_);
    // Without a directory there is nothing to remove.
    if (!programDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(programDir_, ignored);
    }
}

HWND TestBackend::Dialog() const {
    return reinterpret_cast<HWND>(&DialogWindow);
}

std::wstring TestBackend::PlatformProgramDir() const {
    wchar_t path[4096];
    PlatformPathFromPosix(programDir_.c_str(), path, 4096);
    return path;
}

void TestBackend::WriteProgramFile(const std::string& name, const std::string& contents) const {
    std::ofstream file(programDir_ + name, std::ios::binary);
    file << contents;
}

std::string TestBackend::ReadProgramFile(const std::string& name) const {
    std::ifstream file(programDir_ + name, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

bool TestBackend::ProgramFileExists(const std::string& name) const {
    return std::filesystem::exists(programDir_ + name);
}

// Chunk borders matter: one read never returns bytes of two chunks.
void TestBackend::QueueSerialChunk(const std::string& bytes) {
    serialChunks_.push_back(bytes);
}

// Bypasses the posted queue and returns the procedure's own result, or 0 before any dialog has
// been run.
INT_PTR TestBackend::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return dialogProc_ != nullptr ? dialogProc_(Dialog(), message, wParam, lParam) : 0;
}

int TestBackend::DeliverPosted() {
    int delivered = 0;
    while (!posted_.empty()) {
        // Copied and removed before the call, since the procedure may post again. Messages posted
        // meanwhile are delivered in this same call, and so counted; a procedure that reposts
        // every time would keep the loop running.
        const Posted next = posted_.front();
        posted_.pop_front();
        if (dialogProc_ != nullptr) {
            dialogProc_(next.window, next.message, next.wParam, next.lParam);
        }
        ++delivered;
    }
    return delivered;
}

// Simulates one expiry without any waiting. The result says whether the timer is set, so it is
// true even when no second message is queued.
bool TestBackend::TickTimer(UINT_PTR id) {
    if (timers_.count(id) == 0) {
        return false;
    }
    for (const Posted& pending : posted_) {
        if (pending.message == WM_TIMER && pending.wParam == id) {
            return true; // at most one timer message per timer is pending
        }
    }
    posted_.push_back(Posted{Dialog(), WM_TIMER, id, 0});
    return true;
}

UINT TestBackend::TimerPeriod(UINT_PTR id) const {
    const auto timer = timers_.find(id);
    return timer != timers_.end() ? timer->second : 0;
}

std::wstring TestBackend::ControlText(int controlId) const {
    const auto control = controls_.find(controlId);
    return control != controls_.end() ? control->second : std::wstring();
}

BOOL TestBackend::SetDlgItemText(HWND dialog, int controlId, const wchar_t* text) {
    if (dialog != Dialog() || text == nullptr) {
        return FALSE;
    }
    controls_[controlId] = text;
    return TRUE;
}

BOOL TestBackend::SetWindowText(HWND window, const wchar_t* text) {
    if (window != Dialog() || text == nullptr) {
        return FALSE;
    }
    caption_ = text;
    return TRUE;
}

int TestBackend::MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    // Recorded before the callback, which can then inspect the box as if it were on screen. Null
    // texts are stored as empty ones.
    boxes_.push_back(Box{owner, text ? text : L"", caption ? caption : L"", type});
    if (whileBoxOpen) {
        whileBoxOpen(boxes_.back());
    }
    return IDOK;
}

UINT_PTR TestBackend::SetTimer(HWND window, UINT_PTR id, UINT elapse) {
    if (window != Dialog()) {
        return 0;
    }
    // Setting an id again replaces its period.
    timers_[id] = elapse;
    return id;
}

// Removes the timer only; a WM_TIMER already posted stays queued and is still delivered.
BOOL TestBackend::KillTimer(HWND window, UINT_PTR id) {
    if (window != Dialog() || timers_.erase(id) == 0) {
        return FALSE;
    }
    return TRUE;
}

BOOL TestBackend::PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    posted_.push_back(Posted{window, message, wParam, lParam});
    return TRUE;
}

HDC TestBackend::GetDC(HWND window) {
    return window == Dialog() ? dc_ : nullptr;
}

BOOL TestBackend::GetClientRect(HWND window, RECT* rect) {
    if (window != Dialog()) {
        *rect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *rect = RECT{0, 0, ClientWidth, ClientHeight};
    return TRUE;
}

DWORD TestBackend::GetModuleFileName(wchar_t* fileName, DWORD size) {
    const std::wstring path = PlatformProgramDir() + L"tarnwheel";
    // Leaves room for the terminator: with a size of 10, a longer path is cut to 9 characters.
    const DWORD length =
        static_cast<DWORD>(path.size()) < size ? static_cast<DWORD>(path.size()) : size - 1;
    std::wmemcpy(fileName, path.c_str(), length);
    fileName[length] = L'\0';
    return length;
}

BOOL TestBackend::GetOpenFileName(OPENFILENAMEW* record) {
    // Recorded even when the answer is a refusal. The copy is shallow, so its pointers still refer
    // to the caller's buffers.
    fileDialogs_.push_back(*record);
    // No scripted answer acts as a cancelled dialog. The terminator counts too: an answer of 9
    // characters needs nMaxFile of at least 10.
    if (!openFileAnswer_ || record->lpstrFile == nullptr ||
        openFileAnswer_->size() + 1 > record->nMaxFile) {
        return FALSE;
    }
    std::wmemcpy(record->lpstrFile, openFileAnswer_->c_str(), openFileAnswer_->size() + 1);
    return TRUE;
}

HWND TestBackend::RunningCopyWindow() const {
    // A separate static object, so this handle differs from Dialog().
    static char otherWindow[2];
    return reinterpret_cast<HWND>(&otherWindow[0]);
}

HWND TestBackend::FindWindow(const wchar_t* className, const wchar_t* /*windowName*/) {
    if (runningCopy_ && className != nullptr && std::wcscmp(className, L"Quillet_Class") == 0) {
        return RunningCopyWindow();
    }
    return nullptr;
}

BOOL TestBackend::SetForegroundWindow(HWND window) {
    foregroundRequests_.push_back(window);
    return runningCopy_ ? TRUE : FALSE;
}

ATOM TestBackend::RegisterClass(const WNDCLASSW* windowClass) {
    if (failRegisterClass_) {
        return 0;
    }
    classes_.push_back(*windowClass);
    // The count after adding serves as the atom, so the first class gets 1 and not the 0 that
    // means failure.
    return static_cast<ATOM>(classes_.size());
}

INT_PTR TestBackend::DialogBox(const DialogTemplate* dialogTemplate, HWND /*owner*/,
                               DLGPROC dialogProc, LPARAM initParam) {
    dialogTemplate_ = dialogTemplate;
    dialogProc_ = dialogProc;
    // Clears the code of an earlier dialog before WM_INITDIALOG, whose handler may already call
    // EndDialog.
    endCode_.reset();
    Send(WM_INITDIALOG, 0, initParam);
    // Takes the place of the message loop: the test sends and delivers messages here. It runs even
    // if the dialog ended during initialisation.
    if (whileDialogRuns) {
        whileDialogRuns(*this);
    }
    // -1 means that nothing called EndDialog.
    return endCode_ ? *endCode_ : -1;
}

BOOL TestBackend::EndDialog(HWND dialog, INT_PTR result) {
    if (dialog != Dialog()) {
        return FALSE;
    }
    endCode_ = result;
    return TRUE;
}

void TestBackend::Sleep(DWORD milliseconds) {
    // Noted without waiting, so tests stay fast and can check the requested pauses.
    sleeps_.push_back(milliseconds);
}

HANDLE TestBackend::ScriptedPortHandle() {
    static char port;
    return &port;
}

HANDLE TestBackend::CreateComFile(const wchar_t* deviceName) {
    if (realSerial_) {
        return PlatformBackend::CreateComFile(deviceName);
    }
    // The scripted port is exclusive: a second open fails until CloseHandle.
    if (!IsPortName(deviceName) || scriptedPortOpen_) {
        return INVALID_HANDLE_VALUE;
    }
    scriptedPortOpen_ = true;
    return ScriptedPortHandle();
}

BOOL TestBackend::SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue) {
    if (realSerial_) {
        return PlatformBackend::SetupComm(file, inQueue, outQueue);
    }
    return file == ScriptedPortHandle() ? TRUE : FALSE;
}

BOOL TestBackend::SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts) {
    if (realSerial_) {
        return PlatformBackend::SetCommTimeouts(file, timeouts);
    }
    return file == ScriptedPortHandle() ? TRUE : FALSE;
}

BOOL TestBackend::GetCommState(HANDLE file, DCB* settings) {
    if (realSerial_) {
        return PlatformBackend::GetCommState(file, settings);
    }
    return file == ScriptedPortHandle() ? TRUE : FALSE;
}

BOOL TestBackend::SetCommState(HANDLE file, DCB* settings) {
    if (realSerial_) {
        return PlatformBackend::SetCommState(file, settings);
    }
    return file == ScriptedPortHandle() ? TRUE : FALSE;
}

BOOL TestBackend::PurgeComm(HANDLE file, DWORD flags) {
    if (realSerial_) {
        return PlatformBackend::PurgeComm(file, flags);
    }
    if (file != ScriptedPortHandle()) {
        return FALSE;
    }
    // What has arrived and not been read is thrown away, as the port would.
    if ((flags & PURGE_RXCLEAR) != 0) {
        serialChunks_.clear();
    }
    return TRUE;
}

BOOL TestBackend::ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead) {
    if (realSerial_) {
        return PlatformBackend::ReadFile(file, buffer, bytesToRead, bytesRead);
    }
    // Counts failed and empty reads as well.
    ++serialReads_;
    *bytesRead = 0;
    if (file != ScriptedPortHandle() || !scriptedPortOpen_) {
        return FALSE;
    }
    if (serialChunks_.empty()) {
        // Silence on the line is a successful read of 0 bytes, as after a timeout, and not an
        // error.
        return TRUE;
    }
    std::string& chunk = serialChunks_.front();
    // A chunk of 10 bytes read 4 at a time gives 4, 4 and 2; the rest stays at the front of the
    // queue.
    const std::size_t count = chunk.size() < bytesToRead ? chunk.size() : bytesToRead;
    std::memcpy(buffer, chunk.data(), count);
    *bytesRead = static_cast<DWORD>(count);
    chunk.erase(0, count);
    if (chunk.empty()) {
        serialChunks_.pop_front();
    }
    return TRUE;
}

BOOL TestBackend::CloseHandle(HANDLE object) {
    if (realSerial_) {
        return PlatformBackend::CloseHandle(object);
    }
    if (object != ScriptedPortHandle() || !scriptedPortOpen_) {
        return FALSE;
    }
    // Unread chunks stay queued and can be read after the port is opened again.
    scriptedPortOpen_ = false;
    return TRUE;
}
