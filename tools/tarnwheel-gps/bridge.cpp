#include "bridge.h"

#include "sentences.h"
#include "stop_signal.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace {

// Longer than any sentence a receiver sends (82 characters by the standard,
// a few more in practice): a sentence that grows beyond it is garbage.
constexpr std::size_t LongestSentence = 160;
constexpr int PollMs = 100;

bool IsGga(std::string_view sentence) {
    return sentence.size() >= 7 && sentence.compare(3, 4, "GGA,") == 0;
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

void WriteWhole(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t written = write(fd, text.data() + sent, text.size() - sent);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return; // nobody reads: the sentence is lost, as on the line
        }
        sent += static_cast<std::size_t>(written);
    }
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
    if (!IsGga(sentence_)) {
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

// A sentence that ends without its line end: a GGA among them is damaged,
// anything else is dropped anyway.
void GgaBridge::Abandon() {
    if (inSentence_) {
        ++(IsGga(sentence_) ? damaged_ : dropped_);
    }
    inSentence_ = false;
    sentence_.clear();
}

bool RunBridge(int inputFd, int outputFd, std::FILE* log, std::string* error) {
    GgaBridge bridge;
    std::vector<std::string> forwarded;
    char buffer[4096];
    while (!StopRequested()) {
        pollfd waiting{inputFd, POLLIN, 0};
        const int ready = poll(&waiting, 1, PollMs);
        if (ready < 0 && errno != EINTR) {
            *error = std::string("cannot wait for the receiver: ") + std::strerror(errno);
            return false;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = read(inputFd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got < 0) {
            *error = std::string("cannot read the receiver: ") + std::strerror(errno);
            return false;
        }
        if (got == 0) {
            break; // end of input
        }
        forwarded.clear();
        bridge.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), &forwarded);
        for (const std::string& sentence : forwarded) {
            WriteWhole(outputFd, sentence);
            if (log != nullptr) {
                std::fprintf(log, "bridge  %.*s  (%lld others dropped, %lld damaged)\n",
                             static_cast<int>(sentence.size() - 2), sentence.c_str(),
                             bridge.Dropped(), bridge.Damaged());
            }
        }
    }
    return true;
}
