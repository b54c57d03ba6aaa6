#include "cycle_reads.h"

#include "replay.h"

#include <utility>

namespace {

// Seconds of receiver time one cycle reads.
constexpr int CycleSeconds = 4;
// A recorded cycle holds at most a cycle's seconds and the next record
// begins 12 seconds after it (every third cycle): a burst this far from a
// record's first one begins the next record.
constexpr int RecordGapSeconds = 8;

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string CycleCapNote() {
    return "more than " + std::to_string(MaxCycleReads) + " cycles; the first " +
           std::to_string(MaxCycleReads) + " taken";
}

RecordingKind RecordingKindOf(const std::string& path) {
    return BaseName(path) == "raw-data.txt" ? RecordingKind::RawData : RecordingKind::ReceiverLog;
}

std::vector<std::string> CycleReads(std::FILE* input, RecordingKind kind, std::size_t maxRead,
                                    std::vector<std::string>* skipped) {
    const int span = kind == RecordingKind::RawData ? RecordGapSeconds : CycleSeconds;
    std::vector<std::string> reads;
    BurstReader reader(input);
    Burst burst;
    std::string read;
    int elapsed = 0; // seconds from the read's first burst
    int previousTime = -1;
    bool first = true;
    bool full = false;
    while (!full && reader.Next(&burst)) {
        if (!first) {
            elapsed += SecondsBetween(previousTime, burst.timeOfDay);
            if (elapsed >= span) {
                reads.push_back(std::move(read));
                read.clear();
                if (kind == RecordingKind::RawData) {
                    elapsed = 0;
                } else {
                    // Cycles in which the receiver sent nothing read nothing.
                    for (int silent = elapsed / span - 1; silent > 0; --silent) {
                        reads.emplace_back();
                    }
                    elapsed %= span;
                }
            }
        }
        first = false;
        previousTime = burst.timeOfDay >= 0 ? burst.timeOfDay : previousTime;
        // What a read holds past maxRead is dropped anyway.
        if (read.size() < maxRead) {
            read.append(burst.text, 0, maxRead - read.size());
        }
        full = reads.size() >= MaxCycleReads;
    }
    if (!read.empty() && !full) {
        reads.push_back(std::move(read));
    }
    if (reads.size() > MaxCycleReads) {
        reads.resize(MaxCycleReads);
        full = true;
    }
    if (skipped != nullptr) {
        *skipped = reader.Lines().Problems();
        if (full) {
            skipped->push_back(CycleCapNote());
        }
    }
    return reads;
}
