// What the system's cycle reads from the receiver, cut from a recording: a
// receiver log (a capture, the simulator's flight) gives what arrives in
// each 4 seconds of its GGA time; the program's raw-data.txt, which keeps the
// text of every third cycle in flight, gives one read per record, so a
// recorded flight plays without empty cycles.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

enum class RecordingKind {
    ReceiverLog, // one read per 4 seconds of the GGA time
    RawData,     // one read per recorded cycle
};

// The kind a file's name suggests: raw-data.txt is the program's recording.
RecordingKind RecordingKindOf(const std::string& path);

// The most reads taken from one recording: 22 hours of a receiver log, 66
// of raw-data.txt, and what they hold (20 MB at most) stays bounded.
inline constexpr std::size_t MaxCycleReads = 20000;
// The line that says a recording held more cycles than that.
std::string CycleCapNote();

// Every read, in order, each at most maxRead bytes (the cycle reads no more;
// the rest of a longer read is dropped, so that the next read starts with
// the next second's sentences).
// Lines of the recording too long to hold are skipped and named in
// *skipped when it is given, and so are the cycles past MaxCycleReads.
std::vector<std::string> CycleReads(std::FILE* input, RecordingKind kind, std::size_t maxRead,
                                    std::vector<std::string>* skipped = nullptr);
