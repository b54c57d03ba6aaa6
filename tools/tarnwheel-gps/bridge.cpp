#include "bridge.h"

#include "input_wait.h"
#include "sentences.h"

#include <algorithm>

namespace {

// Longer than any sentence a receiver sends (82 characters by the standard,
// a few more in practice): a sentence that grows beyond it is garbage.
constexpr std::size_t LongestSentence = 160;
// A receiver counts as sending RMC while one came within this many bursts.
constexpr double RmcMemoryBursts = 3.0;
// How long a GGA waits for the RMC of its fix: one second's output of the
// receiver comes within a second.
constexpr double RmcWaitBursts = 1.0;
// A burst may follow the last one this much of a second early: the bridge
// that reads what gathered in a second wakes a little before the second is
// up, and 5 % more bursts still keep four seconds far below a read.
constexpr double EarlyBurstShare = 0.05;

bool IsKind(std::string_view sentence, const char* kind) {
    return sentence.size() >= 7 && sentence.compare(3, 3, kind) == 0 && sentence[6] == ',';
}

bool IsUsed(std::string_view sentence) {
    return IsKind(sentence, "GGA") || IsKind(sentence, "RMC");
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsPrintable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// The fields after the address: GGA has 14; RMC 11, with the mode 12 and
// with the navigational status 13. A sentence with fewer was cut, one with
// more was garbled, even when its checksum matches.
bool HasItsFields(std::string_view body) {
    const auto fields = std::count(body.begin(), body.end(), ',');
    return IsKind(body, "GGA") ? fields == 14 : fields >= 11 && fields <= 13;
}

// "$" + body + "*" + two hex digits, nothing after them, the checksum right;
// printable ASCII only, since a NUL or a control byte leaves the checksum
// as it is and cuts or garbles what the system reads.
bool IsSound(std::string_view sentence) {
    const std::size_t star = sentence.find('*');
    return star != std::string_view::npos && star + 3 == sentence.size() &&
           IsHexDigit(sentence[star + 1]) && IsHexDigit(sentence[star + 2]) &&
           IsPrintable(sentence) && HasItsFields(sentence.substr(0, star)) &&
           HasValidChecksum(sentence);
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
        return NoDeadline;
    }
    const double allowed = lastBurst_ + secondsPerBurst_ * (1.0 - EarlyBurstShare);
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
