// Playing back recorded NMEA text (a receiver capture, or the raw-data.txt
// the system records in flight) burst by burst, as the receiver sent it.
#pragma once

#include "input_lines.h"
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
// of their own. A burst holds at most 64 KiB: a recording without GGA
// sentences comes in bursts of that size, and a line longer than that is
// skipped (named in Lines().Problems()).
//
// A recording that grows while it is played (the running program's
// raw-data.txt, which records what the replay itself sends) is read only up
// to endOffset, the size it had when it was opened; -1 reads to its end.
class BurstReader {
  public:
    explicit BurstReader(std::FILE* input, long long endOffset = -1) {
        lines_.Attach(input, InputContent::Recording, endOffset);
    }
    BurstReader(const BurstReader&) = delete;
    BurstReader& operator=(const BurstReader&) = delete;

    bool Next(Burst* burst);
    const InputLines& Lines() const { return lines_; }

  private:
    // The next line, at most up to the end offset; false at the end.
    bool NextLine(std::string* line);

    InputLines lines_;
    std::string pending_; // the line that begins the next burst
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
