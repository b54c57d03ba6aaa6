/*
 * Passes ending signals from their handler to a callback through a pipe. The constructor has the
 * read end watched before it installs the handler, and the destructor takes the handlers down
 * before it closes the pipe, so the handler finds the write end open whenever it can run. Drain
 * makes one callback for each byte.
 */
#include "platform/qt/end_signals.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int EndingSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler; -1 when none is installed.
volatile int SignalPipe = -1;

extern "C" void OnEndingSignal(int signal) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char number = static_cast<char>(signal);
    // A full pipe already holds a request to end.
    [[maybe_unused]] const ssize_t written = write(SignalPipe, &number, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {
    // Non-blocking, so a full pipe cannot hang the handler and Drain's loop ends once the pipe is
    // empty.
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { Drain(); });
    SignalPipe = pipe_[1];
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        sigaction(EndingSignals[i], &action, &previous_[i]);
    }
}

EndSignals::~EndSignals() {
    if (pipe_[0] < 0) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        sigaction(EndingSignals[i], &previous_[i], nullptr);
    }
    SignalPipe = -1;
    notifier_.reset();
    close(pipe_[0]);
    close(pipe_[1]);
}

void EndSignals::Drain() {
    char numbers[16];
    ssize_t n = 0;
    while ((n = read(pipe_[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            onEnd_();
        }
    }
}
