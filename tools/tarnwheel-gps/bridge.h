// A real receiver passed on to the system: of everything it sends, only the
// GGA sentences go through, each as it arrives, its talker written as GP and
// its checksum recomputed, so that every text the system reads begins with
// the "$GPGGA" sentence it takes. Receivers that send RMC, GSV or TXT first,
// or use the GN, GL or other talkers, then show a position too.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class GgaBridge {
  public:
    // Takes received bytes in any pieces; appends to forwarded each GGA
    // sentence they complete, rewritten and ended with CR LF. A GGA sentence
    // whose checksum is missing or wrong, or that is cut off by the next '$',
    // is dropped as damaged: a recomputed checksum must not vouch for text
    // that the line has garbled.
    void Feed(std::string_view bytes, std::vector<std::string>* forwarded);

    long long Forwarded() const { return forwarded_; }
    long long Dropped() const { return dropped_; } // complete sentences of other kinds
    long long Damaged() const { return damaged_; }

  private:
    void Finish(std::vector<std::string>* forwarded);
    void Abandon();

    std::string sentence_;
    bool inSentence_ = false;
    long long forwarded_ = 0;
    long long dropped_ = 0;
    long long damaged_ = 0;
};

// Reads the receiver from inputFd until its end (or a stop request) and
// writes each forwarded sentence to outputFd at once, in one piece;
// reports each on log (null: quiet). False, with a message in error, when
// reading fails (a receiver unplugged).
bool RunBridge(int inputFd, int outputFd, std::FILE* log, std::string* error);
