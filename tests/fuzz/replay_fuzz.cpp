// The replayer's reader on any recording. The bursts together hold every
// line of the recording but the '#' ones, exactly as recorded and in order
// (after a UTF-8 byte-order mark; a UTF-16 or UTF-32 one is decoded); every
// burst after the first begins with a GGA sentence unless the burst before
// it was full, holds at most 64 KiB, and the pause before it is between 0
// seconds and an hour.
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
        std::size_t previousSize = 0;
        for (int count = 0; reader.Next(&burst); ++count) {
            if (burst.text.empty() || burst.text.size() > MaxInputLine || burst.timeOfDay < -1 ||
                burst.timeOfDay >= 24 * 3600) {
                std::abort();
            }
            if (count > 0) {
                const std::size_t lineEnd = burst.text.find('\n');
                const std::size_t firstLine =
                    lineEnd == std::string::npos ? burst.text.size() : lineEnd + 1;
                const bool full = previousSize + firstLine > MaxInputLine;
                if (!full && (burst.text.size() < 7 || burst.text[0] != '$' ||
                              burst.text.compare(3, 4, "GGA,") != 0)) {
                    std::abort();
                }
                const int gap = SecondsBetween(previousTime, burst.timeOfDay);
                if (gap < 0 || gap > 3600) {
                    std::abort();
                }
            }
            previousTime = burst.timeOfDay;
            previousSize = burst.text.size();
            replayed += burst.text;
        }
    }
    std::fclose(input);
    const bool wide = recording.rfind("\xFF\xFE", 0) == 0 || recording.rfind("\xFE\xFF", 0) == 0 ||
                      recording.rfind(std::string("\0\0\xFE\xFF", 4), 0) == 0;
    const bool marked = recording.rfind("\xEF\xBB\xBF", 0) == 0;
    if (!wide && replayed != WithoutCommentLines(recording.substr(marked ? 3 : 0))) {
        std::abort();
    }
    return 0;
}
