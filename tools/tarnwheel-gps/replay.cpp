/*
 * Sends a recording to a writer at the pace of its own clock times. BurstReader gathers lines into
 * bursts, a GGA line starting a new one, and holds the line that ended a burst as the start of the
 * next. Replay turns the times of neighbouring bursts into a due moment, sleeps until then and
 * sends; input problems are reported once the whole input is read.
 */
#include "replay.h"

#include "input_quote.h"
#include "stop_signal.h"

#include <cstdlib>

#include <sys/stat.h>

namespace {

constexpr int SecondsPerDay = 24 * 3600;
constexpr int LongestGap = 3600;

// The two letters after $ are not checked, so $GPGGA, and $GNGGA, both count.
bool IsGgaLine(const std::string& line) {
    return line.size() >= 7 && line[0] == '$' && line.compare(3, 4, "GGA,") == 0;
}

int TwoDigits(const std::string& text, std::size_t at) {
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') {
        return -1;
    }
    return (high - '0') * 10 + (low - '0');
}

// hhmmss from the time field of a GGA line, or -1.
int TimeOfDay(const std::string& ggaLine) {
    // $GPGGA,123519 has just the 13 characters needed and gives 12 * 3600 + 35 * 60 + 19 = 45319.
    // Seconds may be 60, as in a leap second.
    if (ggaLine.size() < 13) {
        return -1;
    }
    const int hours = TwoDigits(ggaLine, 7);
    const int minutes = TwoDigits(ggaLine, 9);
    const int seconds = TwoDigits(ggaLine, 11);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 60) {
        return -1;
    }
    return hours * 3600 + minutes * 60 + seconds;
}

std::string Clock(int timeOfDay) {
    if (timeOfDay < 0) {
        return "--:--:--";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", timeOfDay / 3600, timeOfDay / 60 % 60,
                  timeOfDay % 60);
    return text;
}

} // namespace

bool BurstReader::Next(Burst* burst) {
    burst->text.clear();
    burst->timeOfDay = -1;
    if (havePending_) {
        burst->text = pending_;
        burst->timeOfDay = IsGgaLine(pending_) ? TimeOfDay(pending_) : -1;
        havePending_ = false;
    }
    std::string line;
    for (;;) {
        if (!NextLine(&line)) {
            // The last burst is returned at the end of input; the next call finds nothing and
            // returns false.
            return !burst->text.empty();
        }
        if (line.empty() || line[0] == '#') {
            continue; // a line too long to hold, or a comment
        }
        // Ends a burst that would outgrow MaxInputLine when no GGA line comes. A burst that starts
        // with another line has no time, and SecondsBetween then gives 1.
        const bool full = burst->text.size() + line.size() > MaxInputLine;
        if ((IsGgaLine(line) || full) && !burst->text.empty()) {
            pending_ = std::move(line);
            havePending_ = true;
            return true;
        }
        if (burst->text.empty()) {
            burst->timeOfDay = IsGgaLine(line) ? TimeOfDay(line) : -1;
        }
        burst->text += line;
    }
}

bool BurstReader::NextLine(std::string* line) {
    return lines_.NextWithEnd(line);
}

long long SizeWhenOpened(std::FILE* input) {
    struct stat status {};
    if (fstat(fileno(input), &status) != 0 || !S_ISREG(status.st_mode)) {
        return -1;
    }
    return static_cast<long long>(status.st_size);
}

int SecondsBetween(int previousTimeOfDay, int nextTimeOfDay) {
    if (previousTimeOfDay < 0 || nextTimeOfDay < 0) {
        return 1;
    }
    int gap = nextTimeOfDay - previousTimeOfDay;
    // Midnight lies between them when the clock seems to have gone back by
    // most of a day.
    if (gap < -SecondsPerDay / 2) {
        // From 23:59:50 to 00:00:05 the gap is 5 - 86390 = -86385, and a day added makes 15. A
        // small step back, such as -5, stays negative and becomes 1 below.
        gap += SecondsPerDay;
    }
    return gap < 0 || gap > LongestGap ? 1 : gap;
}

bool Replay(std::FILE* input, LineWriter& writer, const ReplayOptions& options, std::FILE* log) {
    BurstReader reader(input, options.endOffset);
    Burst burst;
    int previousTime = -1;
    double due = MonotonicSeconds();
    for (long count = 1; reader.Next(&burst); ++count) {
        if (count > 1) {
            const int gap =
                options.paceBySecond ? 1 : SecondsBetween(previousTime, burst.timeOfDay);
            // due adds up from the start and not from the last send, so a slow send does not shift
            // the later bursts. A timeScale of 2 halves the gap.
            due += gap / options.timeScale;
        }
        previousTime = burst.timeOfDay;
        if (!SleepUntil(due) || !writer.Send(burst.text)) {
            return false;
        }
        if (log != nullptr) {
            std::fprintf(log, "replay  burst %ld  %s  %zu bytes\n", count,
                         Clock(burst.timeOfDay).c_str(), burst.text.size());
        }
    }
    for (const std::string& line : LimitedMessages(reader.Lines().Problems())) {
        std::fprintf(stderr, "tarnwheel-gps replay: %s\n", PrintableLine(line).c_str());
    }
    return !StopRequested();
}
