/*
 * Runs real programs on a private Xvfb display and judges them from outside, by their windows,
 * pixels, logs and exit codes. An XServer comes first: its name goes into the environment of each
 * program that needs the display, and its Xlib connection serves the window queries and
 * screenshots, while clicks and keys go through xdotool. ProgramDirectory and GpsTerminal supply
 * the files and the serial port that a ProgramRun works with. Arguments and environments are built
 * before fork, and waiting is done by polling with a time limit. Destructors end the processes and
 * remove the temporary directories, so a server has to outlive whatever still uses its connection.
 */
#include "e2e_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr auto ServerStartTimeout = 10s;

// Xlib's default handler ends the whole process on an error. A window can vanish between being
// found and being queried, so errors are swallowed here and callers look at the return value of
// the Xlib call instead.
int IgnoreXErrors(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

// The environment with the given variables set (or, with an empty value,
// removed); built before fork, since the child may not allocate.
std::vector<std::string>
EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        bool replaced = false;
        for (const auto& [name, value] : changes) {
            // The "=" is part of the comparison, so only the whole name matches: a change to
            // DISPLAY leaves both DISPLAY_X=1 and WAYLAND_DISPLAY=w alone.
            replaced = replaced || variable.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!replaced) {
            result.push_back(variable);
        }
    }
    // Each pair with a value is appended, so a name given twice would appear twice; ProgramRun
    // removes such doubles before it calls this.
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            result.push_back(name + "=" + value);
        }
    }
    return result;
}

// Builds the null-terminated array that the exec functions take. The pointers lead into the
// strings' own buffers, so the vector must stay alive and unchanged until the child has been
// forked.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// exitCode stays -1 if the tool could not be forked or was ended by a signal; 127 means that it
// could not be executed.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Runs a tool on the display and collects what it prints.
CommandResult RunTool(const XServer& server, std::vector<std::string> arguments) {
    std::vector<std::string> environment = EnvironmentWith({{"DISPLAY", server.Name()}});
    std::vector<char*> argv = PointersTo(arguments);
    std::vector<char*> envp = PointersTo(environment);
    int output[2];
    CommandResult result;
    // Close-on-exec keeps both pipe ends out of the executed tool; the copy that dup2 makes on
    // standard output does not carry the flag and survives.
    if (pipe2(output, O_CLOEXEC) != 0) {
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDERR_FILENO);
        execvpe(argv[0], argv.data(), envp.data());
        // _exit, not exit: the child must not run the test process's exit handlers or flush its
        // copies of buffered output.
        _exit(127);
    }
    // While the parent held a write end too, the read loop would never see the end of the pipe.
    close(output[1]);
    char buffer[512];
    ssize_t n;
    while ((n = read(output[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            result.output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(output[0]);
    int status = 0;
    // Waited for only after the pipe is drained: a tool blocked on a full pipe would never exit.
    // The pid test skips the wait after a failed fork, where -1 would mean any child.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

// xdotool takes a window name as a regular expression that may match anywhere. Anchors and escapes
// make it the exact title: "a.b" becomes "^a\.b$", which finds neither "axb" nor "a.b c".
std::string RegexMatchingExactly(const std::string& text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::strchr(".[]()*+?{}|^$\\", c) != nullptr) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + "$";
}

// Brings one colour channel to 0-255 whatever the visual's layout; the mask must be one unbroken
// run of bits. With mask 0xF800, shift is 11 and top is 31, so a channel value of 31 gives 255 and
// 16 gives 131.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
    // An empty mask would make the shift as wide as the type and the divisor zero.
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / top);
}

} // namespace

// Xvfb chooses a free display number itself and writes it to the pipe once it is ready, so servers
// running in parallel do not collide. If that fails, the constructor returns without a connection,
// which is why tests ask IsRunning() first.
XServer::XServer(int height) {
    const std::string screen = "1024x" + std::to_string(height) + "x24";
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return;
    }
    const std::string fd = std::to_string(ready[1]);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only the child's copy of the write end loses close-on-exec, so Xvfb inherits exactly the
        // descriptor whose number is passed to -displayfd.
        fcntl(ready[1], F_SETFD, 0); // the display number comes back on it
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // With -noreset the server keeps its state when its last client disconnects, instead of
        // starting afresh.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, an Xvfb that dies early shows up as end of file at once,
    // not after the full timeout.
    close(ready[1]);
    pid_ = pid;
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + ServerStartTimeout;
    // The number may arrive in pieces, so reading goes on until the newline. Each poll gets only
    // the time left, which keeps the total within ServerStartTimeout.
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{ready[0], POLLIN, 0};
        // The time left is tested before poll, since a negative timeout would make poll wait
        // without limit.
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[16];
        const ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        return;
    }
    // "99" and a newline become the display name ":99".
    name_ = ":" + number.substr(0, number.find('\n'));
    display_ = XOpenDisplay(name_.c_str());
    // The handler holds for the whole process, not just for this connection.
    XSetErrorHandler(IgnoreXErrors);
}

XServer::~XServer() {
    Stop();
}

// May be called more than once, as both members are reset after use. The connection is closed
// before the server is ended: Xlib ends the process when it finds its server gone.
void XServer::Stop() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // WNOHANG turns the wait into a poll, so a server that ignores SIGTERM is killed after
        // five seconds. The successful waitpid also reaps it.
        const bool ended = WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 5s);
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
}

// Lays out a temporary program directory. root_ is what gets removed at the end, path_ is where
// the files go: the same place, or a subdirectory if a name is given. Both end in a slash, so file
// names are simply appended. If creation fails, path_ is left empty for the tests to check.
ProgramDirectory::ProgramDirectory(const std::string& name) {
    char pattern[] = "/tmp/tarnwheel-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return;
    }
    root_ = std::string(pattern) + "/";
    path_ = name.empty() ? root_ : root_ + name + "/";
    if (!name.empty() && mkdir(path_.c_str(), 0700) != 0) {
        // root_ keeps its value, so the destructor still removes the outer directory.
        path_.clear();
        return;
    }
    // A runtime directory of its own separates this run from other sessions. Its owner-only mode
    // is what the XDG base directory specification asks for.
    runtime_ = path_ + "run";
    mkdir(runtime_.c_str(), 0700);
    Link("tarnwheel", TARNWHEEL_EXECUTABLE);
    // Names and values alternate line by line. Port 6 makes the program open COM6, the name under
    // which tests link a pseudo-terminal.
    Write("port.txt", "Port\n6\nBaud\n4800\nParity\n0\nBits\n8\nStop\n0\n");
    Write("waypoints.txt", "");
    Write("zones.txt", "");
}

ProgramDirectory::~ProgramDirectory() {
    if (!root_.empty()) {
        std::error_code ignored;
        // The error_code form does not throw for file system errors, which matters in a
        // destructor. Symbolic links are removed themselves, not followed, so the linked
        // executable stays.
        std::filesystem::remove_all(root_, ignored);
    }
}

void ProgramDirectory::Write(const std::string& name, const std::string& contents) const {
    std::ofstream file(path_ + name, std::ios::binary);
    file << contents;
}

// A file that cannot be opened gives nullopt and an empty one gives an empty string, so tests can
// tell "not written" from "written empty".
std::optional<std::string> ProgramDirectory::Read(const std::string& name) const {
    std::ifstream file(path_ + name, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Fails if the name already exists; an old link is not replaced.
bool ProgramDirectory::Link(const std::string& name, const std::string& target) const {
    return symlink(target.c_str(), (path_ + name).c_str()) == 0;
}

// Opens a pseudo-terminal whose slave side stands in for the receiver's serial port, then feeds it
// from a thread. If any step fails, master_ is -1, no path is set and no thread is started.
GpsTerminal::GpsTerminal(std::string sentence) : sentence_(std::move(sentence)) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    // The order matters: the slave can be opened only after grantpt and unlockpt. Non-blocking
    // mode keeps Feed from hanging in read or write, which would also hang the join in the
    // destructor.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0 ||
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) {
        if (master_ >= 0) {
            close(master_);
        }
        master_ = -1;
        return;
    }
    slavePath_ = name;
    // Started last, when the descriptor that Feed uses is ready.
    feeder_ = std::thread([this] { Feed(); });
}

GpsTerminal::~GpsTerminal() {
    // The thread is stopped and joined before the descriptor is closed; otherwise it could go on
    // writing to a number that has since been given to another file.
    stop_ = true;
    if (feeder_.joinable()) {
        feeder_.join();
    }
    if (master_ >= 0) {
        close(master_);
    }
}

void GpsTerminal::Feed() {
    while (!stop_) {
        // A full buffer or a closed slave side only loses this sentence.
        const ssize_t written = write(master_, sentence_.data(), sentence_.size());
        (void)written;
        char echo[4096];
        // Empties what comes back from the slave side: the program's own output, or the terminal's
        // echo of the sentence while echo is on.
        while (read(master_, echo, sizeof echo) > 0) {
        }
        // Twenty slices of 50 ms make about one sentence a second, while a stop request is noticed
        // within one slice.
        for (int slice = 0; slice < 20 && !stop_; ++slice) {
            std::this_thread::sleep_for(50ms);
        }
    }
}

// Starts the program and returns without waiting for it. A failed exec shows later as exit code
// 127, a failed fork as a program that is not running.
ProgramRun::ProgramRun(const ProgramDirectory& directory, const XServer& server,
                       const RunOptions& options) {
    // Counted over the whole test process, so several runs in one directory keep separate logs.
    static int runs = 0;
    logPath_ = directory.Path() + "run-" + std::to_string(++runs) + ".log";
    std::string executable =
        options.executable.empty() ? directory.Executable() : options.executable;
    std::vector<std::string> arguments{executable};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::pair<std::string, std::string>> changes{
        {"DISPLAY", server.Name()},
        {"XDG_RUNTIME_DIR", directory.RuntimeDirectory()},
        {"QT_QPA_PLATFORM", "xcb"},
        {"WAYLAND_DISPLAY", ""}};
    for (const auto& change : options.environment) {
        // A variable given in the options replaces the default of the same name. A second start
        // can thus share the first one's XDG_RUNTIME_DIR without the name standing in the
        // environment twice.
        changes.erase(std::remove_if(changes.begin(), changes.end(),
                                     [&](const auto& c) { return c.first == change.first; }),
                      changes.end());
        changes.push_back(change);
    }
    std::vector<std::string> environment = EnvironmentWith(changes);
    std::vector<char*> argv = PointersTo(arguments);
    std::vector<char*> envp = PointersTo(environment);
    // Standard output and error share this one open file and so its write position; neither
    // overwrites the other.
    const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = fork();
    if (pid == 0) {
        // Started from elsewhere: the program finds its directory by its path.
        if (chdir("/") != 0) {
            // 126 tells a failed chdir from a failed exec, which gives 127.
            _exit(126);
        }
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        execve(executable.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (log >= 0) {
        close(log);
    }
    pid_ = pid;
}

ProgramRun::~ProgramRun() {
    Kill();
}

// Returns nullopt if the program never started or still runs at the end of the timeout, -1 if a
// signal ended it, and its exit code otherwise. The status is kept, so asking again gives the same
// answer.
std::optional<int> ProgramRun::WaitForExit(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) {
        return std::nullopt;
    }
    const bool exited = WaitUntil([this] { return !IsRunning(); }, timeout);
    if (!exited) {
        return std::nullopt;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

// Asking also reaps: the first call after the program has ended stores its status in status_. From
// then on reaped_ answers, because the system may give the pid to another process, which must be
// neither waited for nor signalled.
bool ProgramRun::IsRunning() {
    if (pid_ <= 0 || reaped_) {
        return false;
    }
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
    }
    return !reaped_;
}

void ProgramRun::Kill() {
    if (IsRunning()) {
        kill(pid_, SIGKILL);
        // May block, as SIGKILL cannot be caught or ignored and the program is bound to end.
        waitpid(pid_, &status_, 0);
        reaped_ = true;
    }
}

void ProgramRun::Signal(int signal) {
    if (IsRunning()) {
        kill(pid_, signal);
    }
}

// Reads the file afresh on each call, so it also shows what a program that is still running has
// written so far.
std::string ProgramRun::Log() const {
    std::ifstream file(logPath_, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Searches again and again for a visible window with exactly this title. Tests also use it with a
// short timeout to see that a box has gone.
std::optional<WindowId> WaitForWindow(const XServer& server, const std::string& title,
                                      std::chrono::milliseconds timeout) {
    std::optional<WindowId> found;
    WaitUntil(
        [&] {
            const CommandResult search = RunTool(server, {"xdotool", "search", "--onlyvisible",
                                                          "--name", RegexMatchingExactly(title)});
            if (search.exitCode == 0 && !search.output.empty()) {
                // xdotool prints one decimal id per line; strtoul stops at the first newline, so
                // the first of several matches is taken.
                found = static_cast<WindowId>(std::strtoul(search.output.c_str(), nullptr, 10));
            }
            return found.has_value();
        },
        timeout);
    return found;
}

// The coordinates are window pixels from the window's top left corner. True means that xdotool
// succeeded, not that the program has reacted yet.
bool ClickAt(const XServer& server, Window window, int x, int y) {
    return RunTool(server, {"xdotool", "mousemove", "--window", std::to_string(window),
                            std::to_string(x), std::to_string(y), "click", "1"})
               .exitCode == 0;
}

// The unscaled window is 240 pixels wide, so a width of 480 means zoom 2. Zero stands for a window
// that cannot be queried.
int ZoomOf(const XServer& server, Window window) {
    const std::optional<WindowSize> size = SizeOf(server, window);
    return size ? size->width / 240 : 0;
}

// One device pixel covers a block of zoom x zoom window pixels, and the click goes to the middle
// of it: at zoom 2, x = 231 becomes 231 * 2 + 1 = 463.
bool ClickDevicePoint(const XServer& server, Window window, int x, int y) {
    const int zoom = ZoomOf(server, window);
    return zoom > 0 && ClickAt(server, window, x * zoom + zoom / 2, y * zoom + zoom / 2);
}

// Asks the program to close as a window manager does, so that it can run its normal shutdown and
// exit by itself.
void SendCloseRequest(const XServer& server, Window window) {
    Display* display = server.Connection();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // Pushes the request out of Xlib's buffer and waits until the server has handled it.
    XSync(display, False);
}

std::optional<WindowSize> SizeOf(const XServer& server, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(server.Connection(), window, &attributes) == 0) {
        return std::nullopt;
    }
    return WindowSize{attributes.width, attributes.height};
}

// Copies the window into 0xRRGGBB pixels, row by row, whatever the server's pixel layout.
// XGetImage fails for a window that is unmapped or partly off the screen; that gives nullopt, and
// callers that poll just try again.
std::optional<Screenshot> TakeScreenshot(const XServer& server, Window window) {
    const std::optional<WindowSize> size = SizeOf(server, window);
    if (!size) {
        return std::nullopt;
    }
    XImage* image = XGetImage(server.Connection(), window, 0, 0, static_cast<unsigned>(size->width),
                              static_cast<unsigned>(size->height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    Screenshot shot;
    shot.width = size->width;
    shot.height = size->height;
    shot.pixels.reserve(static_cast<std::size_t>(size->width) * size->height);
    for (int y = 0; y < size->height; ++y) {
        for (int x = 0; x < size->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            shot.pixels.push_back(Channel(pixel, image->red_mask) << 16 |
                                  Channel(pixel, image->green_mask) << 8 |
                                  Channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return shot;
}

// Looks for one exact pixel match at or below row top, given in window pixels; a blended edge of
// the colour does not count. A failed screenshot counts as not shown.
bool ShowsColourBelow(const XServer& server, Window window, int top, std::uint32_t colour) {
    const std::optional<Screenshot> shot = TakeScreenshot(server, window);
    if (!shot) {
        return false;
    }
    for (int y = top; y < shot->height; ++y) {
        for (int x = 0; x < shot->width; ++x) {
            if (shot->At(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

Window CreateCoverWindow(const XServer& server, int width, int height) {
    Display* display = server.Connection();
    const int screen = DefaultScreen(display);
    const Window cover = XCreateSimpleWindow(
        display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
    // Mapped on top of its siblings, so it hides what lies beneath it from the top left corner of
    // the screen.
    XMapRaised(display, cover);
    XSync(display, False);
    return cover;
}

// Compares positions in the root window's list of children, so both must be direct children of the
// root. A window that a window manager has put into a frame is not in that list and gives false.
bool IsStackedAbove(const XServer& server, Window upper, Window lower) {
    Display* display = server.Connection();
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return false;
    }
    int upperAt = -1;
    int lowerAt = -1;
    for (unsigned i = 0; i < count; ++i) { // bottom to top
        upperAt = children[i] == upper ? static_cast<int>(i) : upperAt;
        lowerAt = children[i] == lower ? static_cast<int>(i) : lowerAt;
    }
    if (children != nullptr) {
        XFree(children);
    }
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

namespace {

// Reads a pipe to its end.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return text;
}

// Border, title bar and buttons share one colour, leaving the caption as the only other colour in
// the title bar. The caption measurement counts every pixel that differs from
// WindowManager::TitleColour, so that constant and this theme have to change together.
const char* const FlatThemeRc = R"(border.width: 1
padding.width: 4
padding.height: 3
window.handle.width: 0
window.client.padding.width: 0
window.client.padding.height: 0
window.label.text.justify: left
window.active.border.color: #203040
window.inactive.border.color: #203040
window.active.client.color: #203040
window.inactive.client.color: #203040
window.active.title.bg: flat solid
window.active.title.bg.color: #203040
window.inactive.title.bg: flat solid
window.inactive.title.bg.color: #203040
window.active.label.bg: parentrelative
window.inactive.label.bg: parentrelative
window.active.label.text.color: #ffffff
window.inactive.label.text.color: #ffffff
window.active.button.unpressed.bg: parentrelative
window.active.button.pressed.bg: parentrelative
window.active.button.hover.bg: parentrelative
window.active.button.disabled.bg: parentrelative
window.active.button.toggled.bg: parentrelative
window.inactive.button.unpressed.bg: parentrelative
window.inactive.button.pressed.bg: parentrelative
window.inactive.button.hover.bg: parentrelative
window.inactive.button.disabled.bg: parentrelative
window.active.button.unpressed.image.color: #203040
window.active.button.pressed.image.color: #203040
window.active.button.hover.image.color: #203040
window.active.button.disabled.image.color: #203040
window.active.button.toggled.image.color: #203040
window.inactive.button.unpressed.image.color: #203040
window.inactive.button.pressed.image.color: #203040
window.inactive.button.hover.image.color: #203040
window.inactive.button.disabled.image.color: #203040
window.inactive.button.toggled.image.color: #203040
osd.border.width: 1
)";

// Openbox's own default title font, the close, maximise and iconify buttons
// at the right, no icon at the left.
const char* const OpenboxRc = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme>
    <name>TarnwheelTestFlat</name>
    <titleLayout>LIMC</titleLayout>
    <font place="ActiveWindow"><name>sans</name><size>9</size><weight>bold</weight></font>
    <font place="InactiveWindow"><name>sans</name><size>9</size><weight>bold</weight></font>
  </theme>
  <focus><focusNew>yes</focusNew></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
</openbox_config>
)";

// A window manager that follows the EWMH standard announces itself through this property on the
// root window. Only its presence is tested, not whether the window it names still exists.
bool HasWindowManager(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &left, &data);
    const bool found = status == Success && data != nullptr && count == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

} // namespace

// Starts a background tool as the leader of its own process group, so that the destructor can also
// end the children it starts.
Helper::Helper(std::vector<std::string> arguments, const std::string& logPath) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = fork();
    if (pid_ == 0) {
        setpgid(0, 0);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid_ > 0) {
        // Set by parent and child alike: whichever runs first, the group exists before the
        // destructor can signal it.
        setpgid(pid_, pid_);
    }
    if (log >= 0) {
        close(log);
    }
}

Helper::~Helper() {
    if (pid_ <= 0) {
        return;
    }
    // A negative pid addresses the whole group.
    kill(-pid_, SIGTERM);
    const bool ended = WaitUntil(
        [this] {
            int status = 0;
            return waitpid(pid_, &status, WNOHANG) == pid_;
        },
        5s);
    kill(-pid_, SIGKILL); // whatever of its group is left
    // If the leader outlived the five seconds, SIGKILL has just ended it and it still has to be
    // reaped.
    if (!ended) {
        waitpid(pid_, nullptr, 0);
    }
}

// Runs a command to its end and keeps its two outputs apart. Either exitCode or signal is filled
// in, depending on how it ended; input names the file it reads as standard input. There is no time
// limit, so the command has to end by itself.
CommandOutput RunCommand(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& input) {
    // A copy, because exec takes pointers to writable strings and the caller's are const.
    std::vector<std::string> words = arguments;
    std::vector<std::string> variables = EnvironmentWith(environment);
    std::vector<char*> argv = PointersTo(words);
    std::vector<char*> envp = PointersTo(variables);
    CommandOutput result;
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return result;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // Standard error is read on a thread of its own, so that neither pipe
    // can fill while the other is read.
    std::thread errorReader([&] { result.err = ReadAll(err[0]); });
    result.out = ReadAll(out[0]);
    // Joined before err[0] is closed and before result.err is used, as the thread works on both.
    errorReader.join();
    close(out[0]);
    close(err[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) {
            result.exitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.signal = WTERMSIG(status);
        }
    }
    return result;
}

// Runs openbox with a theme and configuration written to a temporary directory, so that captions
// and title bars look the same whatever the user has set up. Returns once new windows are framed
// or the time is up; running_ tells which.
WindowManager::WindowManager(const XServer& server) : server_(server) {
    char pattern[] = "/tmp/tarnwheel-wm-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return;
    }
    directory_ = pattern;
    const std::string themes = directory_ + "/data/themes/TarnwheelTestFlat/openbox-3";
    std::filesystem::create_directories(themes);
    std::ofstream(themes + "/themerc") << FlatThemeRc;
    const std::string rc = directory_ + "/rc.xml";
    std::ofstream(rc) << OpenboxRc;

    // Home, configuration and data directories all lead into the temporary directory, which is
    // searched for the theme before /usr/share.
    std::vector<std::string> environment =
        EnvironmentWith({{"DISPLAY", server.Name()},
                         {"XDG_DATA_HOME", directory_ + "/data"},
                         {"XDG_DATA_DIRS", directory_ + "/data:/usr/share"},
                         {"XDG_CONFIG_HOME", directory_ + "/config"},
                         {"HOME", directory_}});
    std::vector<std::string> arguments{"openbox", "--config-file", rc};
    std::vector<char*> argv = PointersTo(arguments);
    std::vector<char*> envp = PointersTo(environment);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    pid_ = pid;
    running_ = pid > 0 && WaitUntil([&] { return HasWindowManager(server.Connection()); }, 10s);
    // Openbox announces itself before it frames new windows: ready once a
    // window mapped now is framed (one mapped too early stays unframed, so
    // each try maps a new one).
    running_ = running_ &&
               WaitUntil(
                   [&] {
                       // FrameOf gives the window itself until openbox has put it into a frame, so
                       // a different result means that framing works.
                       const WindowId probe = CreateTitledWindow(server, "probe", 100, 50);
                       const bool framed =
                           WaitUntil([&] { return FrameOf(server, probe).window != probe; }, 500ms);
                       DestroyWindow(server, probe);
                       return framed;
                   },
                   10s);
}

WindowManager::~WindowManager() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 5s)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    // Removed only after openbox has ended, since its theme and configuration lie there.
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    (void)server_;
}

// Climbs from the client to the ancestor directly below the root, which is the window manager's
// frame. x and y give the client's place inside it, so y is the height of the title bar with its
// borders. An unframed window is its own frame at (0, 0).
Frame FrameOf(const XServer& server, WindowId client) {
    Display* display = server.Connection();
    const Window root = DefaultRootWindow(display);
    Window current = client;
    for (;;) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // A window that has vanished ends the climb at the last one reached.
        if (XQueryTree(display, current, &rootReturn, &parent, &children, &count) == 0) {
            break;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root || parent == 0) {
            break;
        }
        current = parent;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, client, current, 0, 0, &x, &y, &child);
    return Frame{current, x, y};
}

// Creates and maps a window with the given caption, as a probe or as a reference for measuring.
// The caller ends it with DestroyWindow.
WindowId CreateTitledWindow(const XServer& server, const std::string& title, int width,
                            int height) {
    Display* display = server.Connection();
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, title.c_str());
    // At the top left, where a window manager places it whole on the screen.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(display, window, &hints);
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

void DestroyWindow(const XServer& server, WindowId window) {
    XDestroyWindow(server.Connection(), window);
    // Waits until the server has handled the request, so that later queries no longer find the
    // window.
    XSync(server.Connection(), False);
}

// Gives the window the focus, waits for it to arrive and then types the key as if on the keyboard,
// so it reaches whatever has the focus. The key is an X keysym name such as "plus" or "KP_Add";
// modifiers held down are released for it.
bool PressKey(const XServer& server, WindowId window, const std::string& keysym) {
    return RunTool(server, {"xdotool", "windowfocus", "--sync", std::to_string(window), "key",
                            "--clearmodifiers", keysym})
               .exitCode == 0;
}
