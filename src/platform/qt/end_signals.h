// SIGTERM (logout, kill), SIGINT (Ctrl-C) and SIGHUP (the terminal gone) as
// requests to end the program: the handler only writes the signal to a
// pipe, and Qt's event loop calls back once it can be read, so the end
// runs as ordinary code between two messages.
#pragma once

#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <memory>

class EndSignals {
  public:
    // onEnd runs on the event loop's thread, once for each signal.
    explicit EndSignals(std::function<void()> onEnd);
    ~EndSignals(); // the previous handlers again
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

  private:
    void Drain();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onEnd_;
    struct sigaction previous_[3] = {};
};
