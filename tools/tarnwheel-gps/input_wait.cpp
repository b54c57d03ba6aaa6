/*
 * Sleeps in ppoll on the input and the stop descriptor together, going round after each wake-up
 * until one of the four results is certain; the loop's top puts a stop before a passed deadline,
 * and both before waiting input.
 */
#include "input_wait.h"

#include "line_pace.h"
#include "stop_signal.h"

#include <cerrno>
#include <cmath>

#include <poll.h>

namespace {

// Without the stop pipe a wait looks at the stop flag this often.
constexpr double FlagCheckSeconds = 0.1;

} // namespace

WaitResult WaitForInput(int fd, double deadline) {
    const int stopFd = StopFd();
    for (;;) {
        if (StopRequested()) {
            return WaitResult::Stopped;
        }
        const double now = MonotonicSeconds();
        double wait = deadline - now;
        if (deadline < NoDeadline && wait <= 0.0) {
            return WaitResult::DeadlinePassed;
        }
        if (stopFd < 0 && (deadline >= NoDeadline || wait > FlagCheckSeconds)) {
            wait = FlagCheckSeconds;
        }
        pollfd waiting[2] = {{stopFd, POLLIN, 0}, {fd, POLLIN, 0}};
        timespec timeout{};
        const bool forever = deadline >= NoDeadline && stopFd >= 0;
        if (!forever) {
            // ppoll wants whole seconds and nanoseconds: 2.25 s becomes 2 and 250000000.
            timeout.tv_sec = static_cast<time_t>(std::floor(wait));
            timeout.tv_nsec = static_cast<long>((wait - std::floor(wait)) * 1e9);
        }
        // poll ignores an entry whose descriptor is negative.
        const int ready = ppoll(waiting, 2, forever ? nullptr : &timeout, nullptr);
        if (ready < 0 && errno != EINTR) {
            return WaitResult::Failed;
        }
        // Any event counts, a hang-up or error too, so Readable may also mean that the next read
        // finds the end.
        if (ready > 0 && fd >= 0 && waiting[1].revents != 0 && !StopRequested()) {
            return WaitResult::Readable;
        }
    }
}
