// The bridge at work: bytes from the receiver (a device, standard input, a
// file or gpsd) through the sentence reader and the pairing, each burst
// written to the system's line in one write. It sleeps while nothing comes:
// no wakeup but for input, a burst falling due or, from a stream that holds
// what it is sent (gpsd, a pipe), once a second just after the fix of that
// second has come, to take all of it in one read.
#pragma once

#include "bridge.h"
#include "gpsd_client.h"

#include <cstdio>
#include <string>
#include <vector>

// How a pumped input ended: at its end (a file, or gpsd closing the
// connection), on a stop request, in a read error, or with a gpsd that sent
// nothing for GpsdSilentSeconds, not even an answer.
enum class StreamEnd { Ended, Stopped, Failed, Silent };

// A gpsd that has sent nothing for this long is asked for its version...
inline constexpr double GpsdQuestionSeconds = 3.0;
// ... and counts as gone once this long has passed without a byte: its host
// lost power or its network without closing the connection.
inline constexpr double GpsdSilentSeconds = 5.0;

// What the bridge reads from.
enum class BridgeInput {
    Terminal, // a receiver device: read as bytes come (its queue is small)
    Stream,   // a pipe or file: may gather a second's output
    Gpsd,     // a gpsd watch stream: gathers, its JSON lines skipped
};

// The bridge's state while it runs: the sentence reader, the pairing and
// where bursts go; one of them lives for the whole run, also across the
// reconnections to gpsd.
class BridgeRun {
  public:
    BridgeRun(int outputFd, const BridgeOptions& options, std::FILE* log);

    // Pumps bytes from fd into the bridge until the input ends, a stop is
    // requested or reading fails (with a message in error). gpsd ends
    // Silent when it goes quiet and does not answer.
    StreamEnd Pump(int fd, BridgeInput input, std::string* error);

  private:
    enum class Taken { Bytes, Nothing, End, Error };

    // Reads once from fd into the bridge.
    Taken Take(int fd, BridgeInput input, std::string* error);
    // Sends the burst due at now, if any; true when one went.
    bool SendDue(double now);
    // The input's end: the last fix still goes out, in its own second.
    StreamEnd SendLast();

    int outputFd_;
    std::FILE* log_;
    double secondsPerBurst_;
    GgaBridge reader_;
    BurstPairing pairing_;
    GpsdLines gpsd_;
    std::string nmea_;
    std::vector<std::string> sentences_;
    long long bursts_ = 0;
};

// Reads the receiver from inputFd until its end (or a stop request) and
// writes each burst to outputFd at once, in one write, so that a read never
// starts in the middle of it; reports each on log (null: quiet). False, with
// a message in error, when reading fails (a receiver unplugged).
bool RunBridge(int inputFd, int outputFd, const BridgeOptions& options, std::FILE* log,
               std::string* error);
