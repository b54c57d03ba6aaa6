// The scripted test backend: the platform's services answered from a script.
// Serial reads come from queued byte chunks (or the real POSIX devices),
// posted messages and timers are delivered on demand, message boxes and
// file dialogs are recorded and answered, control texts, the caption and the
// frame can be read back, and the program directory is a fresh temporary one.
#pragma once

#include "platform/backend.h"
#include "platform/qt/raster_surface.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TestBackend : public PlatformBackend {
  public:
    // Makes itself the active backend, with a temporary program directory
    // and a client area of 240 x 268 pixels.
    TestBackend();
    ~TestBackend() override;
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    HWND Dialog() const;

    // The program directory, as a POSIX path with a trailing slash and in the
    // platform's form with a trailing backslash.
    const std::string& ProgramDir() const { return programDir_; }
    std::wstring PlatformProgramDir() const;
    void WriteProgramFile(const std::string& name, const std::string& contents) const;
    std::string ReadProgramFile(const std::string& name) const;
    bool ProgramFileExists(const std::string& name) const;

    // Serial input: every ReadFile takes the next chunk (at most the bytes
    // asked for; the rest stays queued); no chunk left reads 0 bytes. A purge
    // of the receive queue drops every chunk queued so far.
    void QueueSerialChunk(const std::string& bytes);
    // Pass serial calls on to the real POSIX devices instead.
    void UseRealSerial(bool real) { realSerial_ = real; }
    int SerialReadCount() const { return serialReads_; }

    // The dialog procedure that posted messages and timers are delivered to.
    void SetDialogProc(DLGPROC proc) { dialogProc_ = proc; }
    INT_PTR Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Delivers the posted messages, oldest first; returns how many.
    int DeliverPosted();
    // A tick of an armed timer: delivers WM_TIMER with its identifier unless
    // one is already pending. False when that timer is not armed.
    bool TickTimer(UINT_PTR id);
    bool TimerArmed(UINT_PTR id) const { return timers_.count(id) != 0; }
    UINT TimerPeriod(UINT_PTR id) const;

    struct Box {
        HWND owner;
        std::wstring text;
        std::wstring caption;
        UINT type;
    };
    const std::vector<Box>& Boxes() const { return boxes_; }
    void ClearBoxes() { boxes_.clear(); }
    // Runs while a box is open, as the nested message loop would.
    std::function<void(const Box&)> whileBoxOpen;

    // The next file dialog returns this path, or is cancelled.
    void ScriptOpenFile(const std::wstring& platformPath) { openFileAnswer_ = platformPath; }
    void ScriptOpenFileCancel() { openFileAnswer_.reset(); }
    const std::vector<OPENFILENAMEW>& FileDialogs() const { return fileDialogs_; }

    std::wstring ControlText(int controlId) const;
    const std::wstring& Caption() const { return caption_; }
    COLORREF Pixel(int x, int y) const { return surface_.Pixel(x, y); }
    RasterSurface& Surface() { return surface_; }
    // Writes the frame as a PNG file, for a person to look at.
    bool SaveFrame(const std::string& path) const { return surface_.Image().save(path.c_str()); }
    const std::vector<DWORD>& Sleeps() const { return sleeps_; }

    // Another copy of the program seems to run: FindWindowW finds its window.
    void ScriptRunningCopy(bool running) { runningCopy_ = running; }
    HWND RunningCopyWindow() const;
    const std::vector<HWND>& ForegroundRequests() const { return foregroundRequests_; }
    const std::vector<WNDCLASSW>& RegisteredClasses() const { return classes_; }
    void ScriptRegisterClassFailure(bool fail) { failRegisterClass_ = fail; }
    // The dialog that DialogBox ran, and what runs while it is open: after
    // WM_INITDIALOG, the script gets the backend; the dialog ends with the
    // code given to EndDialog (or -1 when the script never ends it).
    const DialogTemplate* RunDialogTemplate() const { return dialogTemplate_; }
    std::function<void(TestBackend&)> whileDialogRuns;
    std::optional<INT_PTR> EndCode() const { return endCode_; }

    // PlatformBackend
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
    HANDLE CreateComFile(const wchar_t* deviceName) override;
    BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue) override;
    BOOL SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts) override;
    BOOL GetCommState(HANDLE file, DCB* settings) override;
    BOOL SetCommState(HANDLE file, DCB* settings) override;
    BOOL PurgeComm(HANDLE file, DWORD flags) override;
    BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead) override;
    BOOL CloseHandle(HANDLE object) override;

    // Every scripted port handle the backend has given out.
    static HANDLE ScriptedPortHandle();

  private:
    struct Posted {
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    std::string programDir_;
    RasterSurface surface_;
    HDC dc_;
    bool realSerial_ = false;
    bool scriptedPortOpen_ = false;
    int serialReads_ = 0;
    std::deque<std::string> serialChunks_;
    DLGPROC dialogProc_ = nullptr;
    std::deque<Posted> posted_;
    std::map<UINT_PTR, UINT> timers_;
    std::vector<Box> boxes_;
    std::optional<std::wstring> openFileAnswer_;
    std::vector<OPENFILENAMEW> fileDialogs_;
    std::map<int, std::wstring> controls_;
    std::wstring caption_ = L"GPS Tarnwheel 1.1";
    std::vector<DWORD> sleeps_;
    std::optional<INT_PTR> endCode_;
    bool runningCopy_ = false;
    std::vector<HWND> foregroundRequests_;
    std::vector<WNDCLASSW> classes_;
    bool failRegisterClass_ = false;
    const DialogTemplate* dialogTemplate_ = nullptr;
};

// Starts the Qt pieces the raster needs (fonts) without a display, and the
// C.UTF-8 locale the program runs with. Safe to call more than once.
void InitTestEnvironment(int& argc, char** argv);
