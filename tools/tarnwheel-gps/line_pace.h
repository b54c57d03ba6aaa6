// Time as the simulator keeps it, and text written at the pace of a serial
// line: a receiver at 4800 baud sends about 480 bytes a second, one after
// the other, never a burst at once.
#pragma once

#include <string_view>

// Seconds of the monotonic clock.
double MonotonicSeconds();
// Waits until the monotonic clock reaches deadline. False, at once, when a
// stop has been requested (before or while waiting).
bool SleepUntil(double deadline);

class LineWriter {
  public:
    // Writes to fd at baud / 10 bytes a second (8 data bits, a start and a
    // stop bit), timeScale times faster; atOnce: each text in one write, as
    // gpsd's bridge and receivers on USB hand a burst on.
    LineWriter(int fd, int baud, double timeScale, bool atOnce = false);

    // Writes text from now on at the line's pace (or at once) and returns
    // once the last byte is out; false when a stop was requested meanwhile. Bytes that the
    // other side has no room for (nobody reads it) are lost, as on a line
    // that nobody listens to.
    bool Send(std::string_view text);
    long long BytesLost() const { return lost_; }

  private:
    void Write(std::string_view bytes);

    int fd_;
    bool atOnce_;
    double secondsPerByte_;
    double chunkSeconds_;
    long long lost_ = 0;
};
