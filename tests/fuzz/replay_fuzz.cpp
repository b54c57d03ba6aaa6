// The replayer's reader on any recording. The bursts together hold every
// line of the recording but the '#' ones, exactly as recorded and in order;
// every burst after the first begins with a GGA sentence, and the pause
// before it is between 0 seconds and an hour.
#include "replay.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string WithoutCommentLines(const std::string& recording) {
    std::string kept;
    std::size_t start = 0;
    while (start < recording.size()) {
        std::size_t end = recording.find('\n', start);
        end = end == std::string::npos ? recording.size() : end + 1;
        if (recording[start] != '#') {
            kept.append(recording, start, end - start);
        }
        start = end;
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string recording(reinterpret_cast<const char*>(data), size);
    std::FILE* input = fmemopen(const_cast<char*>(recording.data()), recording.size(), "r");
    if (input == nullptr) {
        return 0; // fmemopen refuses an empty buffer
    }
    std::string replayed;
    {
        BurstReader reader(input);
        Burst burst;
        int previousTime = -1;
        for (int count = 0; reader.Next(&burst); ++count) {
            if (burst.text.empty() || burst.timeOfDay < -1 || burst.timeOfDay >= 24 * 3600) {
                std::abort();
            }
            if (count > 0) {
                if (burst.text.size() < 7 || burst.text[0] != '$' ||
                    burst.text.compare(3, 4, "GGA,") != 0) {
                    std::abort();
                }
                const int gap = SecondsBetween(previousTime, burst.timeOfDay);
                if (gap < 0 || gap > 3600) {
                    std::abort();
                }
            }
            previousTime = burst.timeOfDay;
            replayed += burst.text;
        }
    }
    std::fclose(input);
    if (replayed != WithoutCommentLines(recording)) {
        std::abort();
    }
    return 0;
}
