#include "stop_signal.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> Stop{false};

void OnStopSignal(int) {
    Stop.store(true);
}

} // namespace

void InstallStopHandlers() {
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

void RequestStop() {
    Stop.store(true);
}

void ClearStopRequest() {
    Stop.store(false);
}
