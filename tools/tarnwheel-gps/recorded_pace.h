// The program's raw-data.txt played at the pace it was flown. The program
// records the text of every third cycle in flight, so its records lie about
// 12 seconds apart; one cycle a record would fly three times too fast (the
// cycle's speed is one cycle's distance over a fixed 4 seconds). Between two
// records the cycles that were not recorded are made again: a GGA sentence
// every 4 seconds of the recording's own time (from each record's first GGA
// time), at the position interpolated along the way between the two
// records' fixes.
#pragma once

#include <string>
#include <vector>

struct PacedReads {
    std::vector<std::string> reads; // the records, with the cycles made between them
    int records = 0;
    int interpolated = 0; // cycles made between records
    int gapsLeft = 0;     // gaps between records not filled: too long, or a record without a fix
};

// A gap between two records up to this long is flown again; a longer one (the
// aircraft was slow or on the ground meanwhile) is not made up.
constexpr double LongestFilledGapSeconds = 60.0;

// records: one read per record of raw-data.txt (CycleReads of its kind).
PacedReads RecordedPace(const std::vector<std::string>& records);
