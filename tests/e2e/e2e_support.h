// The pieces of an end-to-end run: an X server of its own (Xvfb), a
// temporary program directory with the executable linked in, a
// pseudo-terminal GPS that sends a sentence every second, the program as a
// child process, and the X requests of a user: find a window, click, close,
// look at the screen.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// What every end-to-end test knows of the program: its caption, a GGA
// sentence with a fix, waits generous enough for a slow sanitizer build
// (every wait polls), and where Start lies in device pixels (its centre is at
// (18, 75) of the client area, below the 26-pixel navigation bar).
inline const std::string Caption = "GPS Tarnwheel 1.1";
inline const std::string Sentence =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
inline constexpr auto WindowTimeout = 20s;
inline constexpr auto ExitTimeout = 15s;
inline constexpr auto FrameTimeout = 20s;
inline constexpr int NavigationBar = 26;
inline constexpr int StartX = 18;
inline constexpr int StartY = NavigationBar + 75;
inline constexpr std::uint32_t Sky = 0x40C4FF;    // red 64, green 196, blue 255
inline constexpr std::uint32_t Ground = 0x82FF96; // red 130, green 255, blue 150

// Xlib's own header stays out of the tests, whose names it would clash with.
struct _XDisplay;
using WindowId = unsigned long;

// Xvfb on a free display, 1024 x 768 (or the height given) in true colour,
// with an Xlib connection.
class XServer {
  public:
    explicit XServer(int height = 768);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool IsRunning() const { return display_ != nullptr; }
    // Ends the server, as a display that goes away (the test's own
    // connection is closed first).
    void Stop();
    const std::string& Name() const { return name_; } // ":N"
    _XDisplay* Connection() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
    _XDisplay* display_ = nullptr;
};

// A fresh program directory: the executable linked in, port.txt selecting
// port 6, empty waypoint and zone files, and a private runtime directory
// for the single-instance socket. With a name, the program directory is a
// folder of that name (whatever its bytes) in the temporary one.
class ProgramDirectory {
  public:
    explicit ProgramDirectory(const std::string& name = std::string());
    ~ProgramDirectory();
    ProgramDirectory(const ProgramDirectory&) = delete;
    ProgramDirectory& operator=(const ProgramDirectory&) = delete;

    const std::string& Path() const { return path_; } // with a trailing '/'
    const std::string& RuntimeDirectory() const { return runtime_; }
    std::string Executable() const { return path_ + "tarnwheel"; }
    void Write(const std::string& name, const std::string& contents) const;
    std::optional<std::string> Read(const std::string& name) const;
    bool Link(const std::string& name, const std::string& target) const;

  private:
    std::string root_;
    std::string path_;
    std::string runtime_;
};

// A pseudo-terminal standing in for the receiver: every second the sentence
// goes to the master side; whatever comes back is read and dropped.
class GpsTerminal {
  public:
    explicit GpsTerminal(std::string sentence);
    ~GpsTerminal();
    GpsTerminal(const GpsTerminal&) = delete;
    GpsTerminal& operator=(const GpsTerminal&) = delete;

    bool IsOpen() const { return master_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }

  private:
    void Feed();

    int master_ = -1;
    std::string slavePath_;
    std::string sentence_;
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

// What a start of the program differs in: its arguments, variables of its
// environment (an empty value removes one), another executable.
struct RunOptions {
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string executable; // empty: the directory's link
};

// The program started from a program directory on an X server; its output
// goes to a log file in the directory.
class ProgramRun {
  public:
    ProgramRun(const ProgramDirectory& directory, const XServer& server,
               const RunOptions& options = {});
    ~ProgramRun(); // kills the program if it still runs
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return pid_ > 0; }
    // The exit code once the program has exited within the time; -1 for a
    // signal or when it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    bool IsRunning();
    void Kill();
    void Signal(int signal);
    std::string Log() const;

  private:
    pid_t pid_ = -1;
    std::string logPath_;
    bool reaped_ = false;
    int status_ = 0;
};

// A helper program of the test (looked up on PATH), its output in the log
// file, in a process group of its own, so that stopping it stops what it
// started too (gpsfake starts gpsd). Ended with the object: SIGTERM to the
// group, then, after at most 5 s, SIGKILL to what is left of it.
class Helper {
  public:
    Helper(std::vector<std::string> arguments, const std::string& logPath);
    ~Helper();
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    bool Started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

// A program run to its end with the given environment changes, its
// standard output and standard error collected apart; standard input is
// the file named (by default empty).
struct CommandOutput {
    int exitCode = -1; // -1: ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
};
CommandOutput RunCommand(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& input = "/dev/null");

// Openbox managing the X server's windows, with a theme of one flat colour
// (title bars, borders and buttons alike) so that the only other pixels of
// a title bar are its caption's; no window icon in the title bar.
class WindowManager {
  public:
    explicit WindowManager(const XServer& server);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool IsRunning() const { return running_; }
    static constexpr std::uint32_t TitleColour = 0x203040;

  private:
    const XServer& server_;
    std::string directory_;
    pid_t pid_ = -1;
    bool running_ = false;
};

// The window a window manager has put around a client window (the client
// itself when it is not managed), and where the client lies in it.
struct Frame {
    WindowId window;
    int clientX;
    int clientY;
};
Frame FrameOf(const XServer& server, WindowId client);

// A plain top-level window of the test's own with a title, mapped.
WindowId CreateTitledWindow(const XServer& server, const std::string& title, int width, int height);
void DestroyWindow(const XServer& server, WindowId window);

// Gives the window the input focus and types the keys (X keysym names,
// such as "plus", "KP_Add" or "Escape") as the keyboard would.
bool PressKey(const XServer& server, WindowId window, const std::string& keysym);

// The visible top-level window whose title is exactly the given one, found
// with xdotool; waits up to the timeout.
std::optional<WindowId> WaitForWindow(const XServer& server, const std::string& title,
                                      std::chrono::milliseconds timeout);
// Moves the pointer to (x, y) relative to the window and clicks button 1.
bool ClickAt(const XServer& server, WindowId window, int x, int y);
// The zoom the window shows the device screen at; 0 when its size is unknown.
int ZoomOf(const XServer& server, WindowId window);
// Clicks the middle of the device pixel (x, y) of the window at its zoom.
bool ClickDevicePoint(const XServer& server, WindowId window, int x, int y);
// A close request, as a window manager's close button makes it.
void SendCloseRequest(const XServer& server, WindowId window);

struct WindowSize {
    int width;
    int height;
};
std::optional<WindowSize> SizeOf(const XServer& server, WindowId window);

// The window's pixels, 0xRRGGBB each, row by row.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
std::optional<Screenshot> TakeScreenshot(const XServer& server, WindowId window);
// Whether a screenshot of the window shows the colour at or below row top.
bool ShowsColourBelow(const XServer& server, WindowId window, int top, std::uint32_t colour);

// A plain window of the test's own, mapped on top of everything at (0, 0).
WindowId CreateCoverWindow(const XServer& server, int width, int height);
// Whether upper lies above lower among the top-level windows.
bool IsStackedAbove(const XServer& server, WindowId upper, WindowId lower);

// Polls condition every 50 ms until it holds or the time is up.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}
