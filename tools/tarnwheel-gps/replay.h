// Playing back recorded NMEA text (a receiver capture, or the raw-data.txt
// the system records in flight) burst by burst, as the receiver sent it.
#pragma once

#include "line_pace.h"

#include <cstdio>
#include <string>

// One second's output of the receiver: the lines from a GGA sentence (of any
// talker) up to the next one, exactly as recorded.
struct Burst {
    std::string text;
    int timeOfDay; // seconds since midnight from the GGA time field; -1 without
};

// Reads a recording burst by burst. Lines that begin with '#' (the header of
// a capture) are left out; lines before the first GGA sentence make a burst
// of their own, and a recording without any GGA sentence is one burst.
//
// A recording that grows while it is played (the running program's
// raw-data.txt, which records what the replay itself sends) is read only up
// to endOffset, the size it had when it was opened; -1 reads to its end.
class BurstReader {
  public:
    explicit BurstReader(std::FILE* input, long long endOffset = -1)
        : input_(input), remaining_(endOffset) {}
    ~BurstReader();
    BurstReader(const BurstReader&) = delete;
    BurstReader& operator=(const BurstReader&) = delete;

    bool Next(Burst* burst);

  private:
    // The next line, at most up to the end offset; false at the end.
    bool NextLine(std::string* line);

    std::FILE* input_;
    long long remaining_; // bytes left before the end offset; -1: no end
    char* line_ = nullptr;
    std::size_t capacity_ = 0;
    std::string pending_; // the GGA line that begins the next burst
    bool havePending_ = false;
};

// Seconds from one burst's time of day to the next one's: across midnight
// too; a time that stands still gives 0; an unknown time, a step back or a
// jump of more than an hour (a receiver's clock not yet set) counts as the
// next second.
int SecondsBetween(int previousTimeOfDay, int nextTimeOfDay);

struct ReplayOptions {
    bool paceBySecond = false; // one burst a second instead of by the time fields
    double timeScale = 1.0;
    long long endOffset = -1; // where to stop reading; -1: the end of the input
};

// The size of the open file now, for ReplayOptions.endOffset; -1 when it has
// none (a pipe).
long long SizeWhenOpened(std::FILE* input);

// Plays the recording through the writer and reports each burst on log
// (null: quiet). False when a stop was requested before the end.
bool Replay(std::FILE* input, LineWriter& writer, const ReplayOptions& options, std::FILE* log);
