#include "stop_signal.h"

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> Stop{false};

// Both ends of the pipe that a stop request writes one byte into; neither
// end blocks, so a handler never waits and a wait never reads too far.
struct StopPipe {
    int ends[2] = {-1, -1};
    StopPipe() {
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            ends[0] = ends[1] = -1;
        }
    }
};

StopPipe& Pipe() {
    static StopPipe stopPipe;
    return stopPipe;
}

// Async-signal-safe: an atomic store and a write.
void Signal() {
    Stop.store(true);
    const int end = Pipe().ends[1];
    if (end >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(end, &byte, 1);
    }
}

void OnStopSignal(int) {
    Signal();
}

} // namespace

void InstallStopHandlers() {
    Pipe(); // made before a handler can need it
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool StopRequested() {
    return Stop.load();
}

int StopFd() {
    return Pipe().ends[0];
}

void RequestStop() {
    Signal();
}

void ClearStopRequest() {
    Stop.store(false);
    char bytes[64];
    while (Pipe().ends[0] >= 0 && read(Pipe().ends[0], bytes, sizeof bytes) > 0) {
    }
}
