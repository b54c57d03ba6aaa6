#include "bridge.h"

#include "gpsd_client.h"
#include "line_pace.h"
#include "sentences.h"
#include "stop_signal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace {

// Longer than any sentence a receiver sends (82 characters by the standard,
// a few more in practice): a sentence that grows beyond it is garbage.
constexpr std::size_t LongestSentence = 160;
// Longest wait for input, so that a stop request is seen soon.
constexpr int PollMs = 100;
// A receiver counts as sending RMC while one came within this many bursts.
constexpr double RmcMemoryBursts = 3.0;
// How long a GGA waits for the RMC of its fix: one second's output of the
// receiver comes within a second.
constexpr double RmcWaitBursts = 1.0;
constexpr double Never = 1e300;

bool IsKind(std::string_view sentence, const char* kind) {
    return sentence.size() >= 7 && sentence.compare(3, 3, kind) == 0 && sentence[6] == ',';
}

bool IsUsed(std::string_view sentence) {
    return IsKind(sentence, "GGA") || IsKind(sentence, "RMC");
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "$" + body + "*" + two hex digits, nothing after them, the checksum right.
bool IsSound(std::string_view sentence) {
    const std::size_t star = sentence.find('*');
    return star != std::string_view::npos && star + 3 == sentence.size() &&
           IsHexDigit(sentence[star + 1]) && IsHexDigit(sentence[star + 2]) &&
           HasValidChecksum(sentence);
}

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

} // namespace

void GgaBridge::Feed(std::string_view bytes, std::vector<std::string>* forwarded) {
    for (char c : bytes) {
        if (c == '$') {
            Abandon();
            inSentence_ = true;
            sentence_.assign(1, c);
        } else if (!inSentence_) {
            continue;
        } else if (c == '\r' || c == '\n') {
            Finish(forwarded);
        } else if (sentence_.size() >= LongestSentence) {
            Abandon();
        } else {
            sentence_ += c;
        }
    }
}

void GgaBridge::Finish(std::vector<std::string>* forwarded) {
    inSentence_ = false;
    if (!IsUsed(sentence_)) {
        ++dropped_;
        return;
    }
    if (!IsSound(sentence_)) {
        ++damaged_;
        return;
    }
    const std::size_t star = sentence_.find('*');
    forwarded->push_back(FinishSentence("GP" + sentence_.substr(3, star - 3)));
    ++forwarded_;
}

// A sentence that ends without its line end: a GGA or RMC among them is
// damaged, anything else is dropped anyway.
void GgaBridge::Abandon() {
    if (inSentence_) {
        ++(IsUsed(sentence_) ? damaged_ : dropped_);
    }
    inSentence_ = false;
    sentence_.clear();
}

std::string FixTime(std::string_view sentence) {
    const std::size_t start = sentence.find(',');
    if (start == std::string_view::npos) {
        return "";
    }
    const std::size_t end = sentence.find_first_of(",*\r\n", start + 1);
    std::string_view field = sentence.substr(
        start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1);
    const std::size_t point = field.find('.');
    if (point != std::string_view::npos) {
        std::size_t last = field.find_last_not_of('0');
        field = field.substr(0, last == point ? point : last + 1);
    }
    return std::string(field);
}

BurstPairing::BurstPairing(double secondsPerBurst) : secondsPerBurst_(secondsPerBurst) {}

void BurstPairing::Receive(const std::string& sentence, double now) {
    if (IsKind(sentence, "GGA")) {
        // A newer GGA replaces one still waiting, but not its wait: a
        // receiver whose RMC never matches still gets a burst a second.
        if (gga_.empty()) {
            waitingSince_ = now;
        }
        // The fix it replaces stays at hand while complete: from a receiver
        // of several fixes a second the newest complete one goes out.
        if (!pairedRmc_.empty()) {
            completeGga_ = gga_;
            completeRmc_ = pairedRmc_;
        }
        gga_ = sentence;
        ggaTime_ = FixTime(sentence);
        ggaReceived_ = now;
        // The RMC came first (or the receiver repeats it).
        pairedRmc_ = !rmc_.empty() && rmcTime_ == ggaTime_ ? rmc_ : "";
        return;
    }
    if (IsKind(sentence, "RMC")) {
        rmc_ = sentence;
        rmcTime_ = FixTime(sentence);
        rmcReceived_ = now;
        if (!gga_.empty() && rmcTime_ == ggaTime_) {
            pairedRmc_ = rmc_;
        }
    }
}

double BurstPairing::NextDue() const {
    if (gga_.empty()) {
        return Never;
    }
    const double allowed = lastBurst_ + secondsPerBurst_;
    const bool sendsRmc = rmcReceived_ >= ggaReceived_ - RmcMemoryBursts * secondsPerBurst_;
    if (!pairedRmc_.empty() || !completeGga_.empty() || !sendsRmc) {
        return allowed;
    }
    return std::max(allowed, waitingSince_ + RmcWaitBursts * secondsPerBurst_);
}

bool BurstPairing::TakeBurst(double now, std::string* burst) {
    if (gga_.empty() || now < NextDue()) {
        return false;
    }
    if (pairedRmc_.empty() && !completeGga_.empty()) {
        *burst = completeGga_ + completeRmc_;
    } else {
        *burst = gga_ + pairedRmc_;
    }
    lastBurst_ = now;
    gga_.clear();
    pairedRmc_.clear();
    completeGga_.clear();
    completeRmc_.clear();
    return true;
}

BridgeRun::BridgeRun(int outputFd, const BridgeOptions& options, std::FILE* log)
    : outputFd_(outputFd), log_(log), pairing_(1.0 / options.timeScale) {}

void BridgeRun::SendDue(double now) {
    std::string burst;
    if (!pairing_.TakeBurst(now, &burst)) {
        return;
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
}

StreamEnd BridgeRun::Pump(int fd, bool gpsdLines, std::string* error) {
    GpsdLines gpsd;
    std::string nmea;
    char buffer[4096];
    while (!StopRequested()) {
        const double now = MonotonicSeconds();
        SendDue(now);
        const double due = pairing_.NextDue();
        int waitMs = PollMs;
        if (due - now < PollMs / 1000.0) {
            waitMs = due <= now ? 0 : static_cast<int>((due - now) * 1000.0) + 1;
        }
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, waitMs);
        if (ready < 0 && errno != EINTR) {
            *error = std::string("cannot wait for the receiver: ") + std::strerror(errno);
            return StreamEnd::Failed;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got < 0) {
            *error = std::string("cannot read the receiver: ") + std::strerror(errno);
            return StreamEnd::Failed;
        }
        if (got == 0) {
            // The last fix still goes out, in its own second.
            while (!StopRequested() && pairing_.NextDue() < Never) {
                if (!SleepUntil(pairing_.NextDue())) {
                    break;
                }
                SendDue(MonotonicSeconds());
            }
            return StopRequested() ? StreamEnd::Stopped : StreamEnd::Ended;
        }
        std::string_view received(buffer, static_cast<std::size_t>(got));
        if (gpsdLines) {
            nmea.clear();
            gpsd.Feed(received, &nmea);
            received = nmea;
        }
        sentences_.clear();
        reader_.Feed(received, &sentences_);
        const double at = MonotonicSeconds();
        for (const std::string& sentence : sentences_) {
            pairing_.Receive(sentence, at);
        }
    }
    return StreamEnd::Stopped;
}

bool RunBridge(int inputFd, int outputFd, const BridgeOptions& options, std::FILE* log,
               std::string* error) {
    BridgeRun run(outputFd, options, log);
    return run.Pump(inputFd, false, error) != StreamEnd::Failed;
}
