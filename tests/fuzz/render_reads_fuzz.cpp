// The renderer's reader on any recording, as a receiver log and as the
// program's raw-data.txt: at most MaxCycleReads reads, each no longer than
// the cycle reads, and every line named as skipped quoted safely, at most 20
// of a kind with their count.
#include "cycle_reads.h"
#include "input_quote.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0; // fmemopen refuses an empty buffer
    }
    std::string recording(reinterpret_cast<const char*>(data), size);
    // The first byte picks the most a read holds, the cycle's 1024 or less.
    const std::size_t maxRead = 1 + data[0] * 4;
    for (const RecordingKind kind : {RecordingKind::ReceiverLog, RecordingKind::RawData}) {
        std::FILE* input = fmemopen(recording.data(), recording.size(), "rb");
        if (input == nullptr) {
            return 0;
        }
        std::vector<std::string> skipped;
        const std::vector<std::string> reads = CycleReads(input, kind, maxRead, &skipped);
        std::fclose(input);
        if (reads.size() > MaxCycleReads) {
            std::abort();
        }
        for (const std::string& read : reads) {
            if (read.size() > maxRead) {
                std::abort();
            }
        }
        std::map<std::string, int> kinds;
        for (const std::string& line : skipped) {
            if (line.rfind("... and ", 0) != 0 &&
                ++kinds[MessageKind(line)] > MaxMessagesOfOneKind) {
                std::abort();
            }
            for (const char c : PrintableLine(line)) {
                if ((c >= 0 && c < 0x20) || c == 0x7F) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
