#include "sim_terminal.h"

#include "line_pace.h"

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The target of a symbolic link, or "" when path is none.
std::string LinkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    return length < 0 ? std::string() : std::string(target, static_cast<std::size_t>(length));
}

// Makes path a symbolic link to target: a new link beside it, then renamed
// over it, so that the path is never missing or half made for a reader.
bool PlaceLink(const std::string& path, const std::string& target) {
    const std::string fresh = path + ".tarnwheel-gps." + std::to_string(getpid());
    unlink(fresh.c_str());
    if (symlink(target.c_str(), fresh.c_str()) != 0) {
        return false;
    }
    if (rename(fresh.c_str(), path.c_str()) != 0) {
        const int failure = errno;
        unlink(fresh.c_str());
        errno = failure;
        return false;
    }
    return true;
}

} // namespace

SimTerminal::~SimTerminal() {
    Unlink();
    if (slave_ >= 0) {
        close(slave_);
    }
    if (master_ >= 0) {
        close(master_);
    }
}

bool SimTerminal::Open(std::string* error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[128];
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        *error = SystemError("cannot create a pseudo-terminal");
        return false;
    }
    slavePath_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios settings{};
    if (slave_ < 0 || tcgetattr(slave_, &settings) != 0) {
        *error = SystemError("cannot open " + slavePath_);
        return false;
    }
    cfmakeraw(&settings);
    cfsetispeed(&settings, B4800);
    cfsetospeed(&settings, B4800);
    if (tcsetattr(slave_, TCSANOW, &settings) != 0) {
        *error = SystemError("cannot set up " + slavePath_);
        return false;
    }
    return true;
}

bool SimTerminal::Link(const std::string& path, std::string* replaced, std::string* error) {
    replaced->clear();
    struct stat existing {};
    if (lstat(path.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            *error = "refusing to replace " + path + ": it exists and is not a symbolic link";
            return false;
        }
        *replaced = LinkTarget(path);
    } else if (errno != ENOENT) {
        *error = SystemError("cannot look at " + path);
        return false;
    }
    if (!PlaceLink(path, slavePath_)) {
        *error = SystemError("cannot create the link " + path);
        return false;
    }
    linkPath_ = path;
    replacedTarget_ = *replaced;
    return true;
}

void SimTerminal::Unlink() {
    if (linkPath_.empty()) {
        return;
    }
    if (LinkTarget(linkPath_) == slavePath_) {
        // Put back in one rename: the path is never missing in between.
        if (replacedTarget_.empty() || !PlaceLink(linkPath_, replacedTarget_)) {
            unlink(linkPath_.c_str());
        }
    }
    linkPath_.clear();
    replacedTarget_.clear();
}

bool SimTerminal::LineWasRead() {
    int waiting = 0;
    if (slave_ < 0 || ioctl(slave_, FIONREAD, &waiting) != 0) {
        return false;
    }
    const bool read = waiting < waitingBefore_;
    waitingBefore_ = waiting;
    return read;
}

void SimTerminal::WaitUntilDrained(double seconds) {
    // Bytes just written may take a moment to reach the slave's queue, so
    // the line counts as drained once it has stayed empty for a while.
    constexpr double EmptyFor = 0.1;
    const double deadline = MonotonicSeconds() + seconds;
    double emptySince = MonotonicSeconds();
    int waiting = 0;
    while (slave_ >= 0 && ioctl(slave_, FIONREAD, &waiting) == 0) {
        const double now = MonotonicSeconds();
        if (waiting > 0) {
            emptySince = now;
        } else if (now - emptySince >= EmptyFor) {
            return;
        }
        if (now >= deadline || !SleepUntil(std::min(deadline, now + 0.01))) {
            return;
        }
    }
}
