// A real receiver passed on to the system. Of everything it sends only the
// sound GGA and RMC sentences are used, their talker written as GP and their
// checksum recomputed, and at most one burst a second goes out: the newest
// GGA received since the last burst, then the RMC of the same fix when the
// receiver sends one. Every text the system reads then begins with the
// "$GPGGA" sentence it takes, raw-data.txt carries the date, and four
// seconds stay far below the 1024 bytes of one read, even from a receiver
// that sends RMC, GSV or TXT first, uses the GN or GL talkers, or sends ten
// fixes a second.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The sentence reader: splits received bytes into sentences and keeps the
// sound GGA and RMC ones, rewritten.
class GgaBridge {
  public:
    // Takes received bytes in any pieces; appends to forwarded each GGA or
    // RMC sentence they complete, rewritten as $GPGGA or $GPRMC and ended
    // with CR LF. A GGA or RMC sentence that is not whole is dropped as
    // damaged: its checksum missing or wrong, text after it, a byte that is
    // not printable ASCII, fields missing or too many, or cut off by the
    // next '$'. A recomputed checksum must not vouch for text that the line
    // has garbled.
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

// The time field of a sentence ("$GPGGA,123519.00,..." gives "123519"):
// whole seconds and any fraction without its trailing zeros, so that GGA and
// RMC of the same fix compare equal. Empty when the field is empty.
std::string FixTime(std::string_view sentence);

// Pairs the rewritten GGA and RMC sentences into bursts, one a second at
// most, by the clock the caller passes (seconds; any origin).
class BurstPairing {
  public:
    // secondsPerBurst: the shortest time between two bursts (1 s, divided by
    // the time scale of a quickened replay).
    explicit BurstPairing(double secondsPerBurst);

    // A rewritten GGA or RMC sentence received at now.
    void Receive(const std::string& sentence, double now);
    // The burst due at now, if any: the newest GGA since the last burst,
    // followed by the RMC with its time field. It is due once a second
    // (less a twentieth) has passed since the last burst and the RMC is there, or the receiver has
    // sent no RMC lately, or the RMC is later than it would be in the same
    // second's output. An RMC received before its GGA pairs as well. When
    // the newest GGA still waits for its RMC but an older one since the last
    // burst has its RMC, that complete fix goes at once.
    bool TakeBurst(double now, std::string* burst);
    // When TakeBurst may next give a burst; a time far ahead when nothing
    // waits.
    double NextDue() const;

  private:
    double secondsPerBurst_;
    double lastBurst_ = -1e300;
    std::string gga_; // empty: none since the last burst
    std::string ggaTime_;
    double ggaReceived_ = 0.0;
    double waitingSince_ = 0.0; // when the first GGA since the last burst came
    std::string pairedRmc_;     // the RMC of gga_, once known
    std::string completeGga_;   // the newest GGA with its RMC, replaced by gga_
    std::string completeRmc_;
    std::string rmc_; // the newest RMC, for a GGA that follows it
    std::string rmcTime_;
    double rmcReceived_ = -1e300;
};

struct BridgeOptions {
    double timeScale = 1.0;
};
