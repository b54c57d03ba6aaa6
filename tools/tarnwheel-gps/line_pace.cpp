#include "line_pace.h"

#include "input_wait.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

#include <unistd.h>

namespace {

// The system reads with an interval time-out of 20 ms between bytes (divided
// by its time scale, never below 1 ms): the pauses between the pieces of a
// burst stay well inside it, so that a read never ends in mid-burst.
constexpr double ReaderIntervalSeconds = 0.020;
constexpr double ShortestReaderInterval = 0.001;

} // namespace

double MonotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool SleepUntil(double deadline) {
    return WaitForInput(-1, deadline) == WaitResult::DeadlinePassed;
}

LineWriter::LineWriter(int fd, int baud, double timeScale, bool atOnce)
    : fd_(fd), atOnce_(atOnce), secondsPerByte_(10.0 / baud / timeScale),
      chunkSeconds_(std::min(
          0.005, std::max(ShortestReaderInterval, ReaderIntervalSeconds / timeScale) / 4.0)) {}

bool LineWriter::Send(std::string_view text) {
    if (atOnce_) {
        Write(text);
        return true;
    }
    const double start = MonotonicSeconds();
    std::size_t sent = 0;
    while (sent < text.size()) {
        // Every byte whose time has come, at least one.
        const double elapsed = MonotonicSeconds() - start;
        const std::size_t due = std::max<std::size_t>(
            sent + 1,
            std::min(text.size(), static_cast<std::size_t>(elapsed / secondsPerByte_) + 1));
        Write(text.substr(sent, due - sent));
        sent = due;
        if (sent < text.size() && !SleepUntil(std::max(MonotonicSeconds() + chunkSeconds_,
                                                       start + sent * secondsPerByte_))) {
            return false;
        }
    }
    // The last byte takes its time on the line too.
    return SleepUntil(start + text.size() * secondsPerByte_);
}

void LineWriter::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            lost_ += static_cast<long long>(bytes.size());
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}
