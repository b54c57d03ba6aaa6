#include "bridge_run.h"

#include "input_wait.h"
#include "line_pace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace {

// Where the next second's fix is looked for, in shares of a second after a
// burst: a little later than a second after a fix that had to be waited
// for, and a little earlier each time one was already there, so that the
// look follows the receiver's second and rarely comes before its fix.
constexpr double LookLateShare = 0.025;
constexpr double LookEarlierShare = 0.0025;

bool WriteWhole(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t written = write(fd, text.data() + sent, text.size() - sent);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false; // nobody reads: the burst is lost, as on the line
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

// Whether fd has something to read now, without waiting.
bool HasInput(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
}

} // namespace

BridgeRun::BridgeRun(int outputFd, const BridgeOptions& options, std::FILE* log)
    : outputFd_(outputFd), log_(log), secondsPerBurst_(1.0 / options.timeScale),
      pairing_(secondsPerBurst_) {}

bool BridgeRun::SendDue(double now) {
    std::string burst;
    if (!pairing_.TakeBurst(now, &burst)) {
        return false;
    }
    const bool sent = WriteWhole(outputFd_, burst);
    ++bursts_;
    if (log_ != nullptr) {
        const std::size_t end = burst.find('\r');
        std::fprintf(log_,
                     "bridge  burst %lld  %zu bytes%s  %.*s  (%lld others dropped, %lld "
                     "damaged)\n",
                     bursts_, burst.size(), sent ? "" : " lost", static_cast<int>(end),
                     burst.c_str(), reader_.Dropped(), reader_.Damaged());
    }
    return true;
}

BridgeRun::Taken BridgeRun::Take(int fd, BridgeInput input, std::string* error) {
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        return Taken::Nothing;
    }
    if (got < 0) {
        *error = std::string("cannot read the receiver: ") + std::strerror(errno);
        return Taken::Error;
    }
    if (got == 0) {
        return Taken::End;
    }
    std::string_view received(buffer, static_cast<std::size_t>(got));
    if (input == BridgeInput::Gpsd) {
        nmea_.clear();
        gpsd_.Feed(received, &nmea_);
        received = nmea_;
    }
    sentences_.clear();
    reader_.Feed(received, &sentences_);
    const double now = MonotonicSeconds();
    for (const std::string& sentence : sentences_) {
        pairing_.Receive(sentence, now);
    }
    return Taken::Bytes;
}

StreamEnd BridgeRun::SendLast() {
    while (pairing_.NextDue() < NoDeadline) {
        if (!SleepUntil(pairing_.NextDue())) {
            return StreamEnd::Stopped;
        }
        SendDue(MonotonicSeconds());
    }
    return StreamEnd::Ended;
}

StreamEnd BridgeRun::Pump(int fd, BridgeInput input, std::string* error) {
    gpsd_ = GpsdLines();
    const bool gathers = input != BridgeInput::Terminal;
    double heard = MonotonicSeconds(); // when the input last sent anything
    bool asked = false;                // whether gpsd has been asked since
    double lookAt = 0.0;               // the input gathers until then
    for (;;) {
        // While the input gathers, nothing is due before the look: what
        // waits in the pairing goes out with what has gathered.
        const bool gathering = MonotonicSeconds() < lookAt;
        double deadline = gathering ? lookAt : pairing_.NextDue();
        if (!gathering && input == BridgeInput::Gpsd) {
            deadline =
                std::min(deadline, heard + (asked ? GpsdSilentSeconds : GpsdQuestionSeconds));
        }
        const WaitResult waited = WaitForInput(gathering ? -1 : fd, deadline);
        if (waited == WaitResult::Stopped) {
            return StreamEnd::Stopped;
        }
        if (waited == WaitResult::Failed) {
            *error = std::string("cannot wait for the receiver: ") + std::strerror(errno);
            return StreamEnd::Failed;
        }
        // Everything there is now: one read as it comes, or all that
        // gathered (a read never waits: gpsd's socket blocks).
        bool read = false;
        const bool looking = gathering && MonotonicSeconds() >= lookAt;
        for (bool more = waited == WaitResult::Readable || (looking && HasInput(fd)); more;
             more = looking && HasInput(fd)) {
            const Taken taken = Take(fd, input, error);
            if (taken == Taken::Error) {
                return StreamEnd::Failed;
            }
            if (taken == Taken::End) {
                return SendLast();
            }
            read = read || taken == Taken::Bytes;
        }
        const double now = MonotonicSeconds();
        if (read) {
            heard = now;
            asked = false;
        } else if (input == BridgeInput::Gpsd && !asked && now >= heard + GpsdQuestionSeconds) {
            // A gpsd whose receiver is quiet still answers; a host that lost
            // power or its network does not.
            if (!AskGpsd(fd)) {
                *error = std::string("cannot write to gpsd: ") + std::strerror(errno);
                return StreamEnd::Failed;
            }
            asked = true;
        } else if (input == BridgeInput::Gpsd && now >= heard + GpsdSilentSeconds) {
            return StreamEnd::Silent;
        }
        if (SendDue(now) && gathers) {
            lookAt = now + secondsPerBurst_ * (1.0 + (looking ? -LookEarlierShare : LookLateShare));
        } else if (looking) {
            lookAt = 0.0; // the fix is not all there: read as it comes
        }
    }
}

bool RunBridge(int inputFd, int outputFd, const BridgeOptions& options, std::FILE* log,
               std::string* error) {
    BridgeRun run(outputFd, options, log);
    return run.Pump(inputFd, BridgeInput::Stream, error) != StreamEnd::Failed;
}
