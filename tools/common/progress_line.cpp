/*
 * Draws a percentage and an estimate of the time left over the previous line by returning the
 * carriage. Update decides whether a redraw is due and stores the time, count and width that the
 * next Update compares with; Finish blanks that width. The destructor calls Finish, so the stream
 * must still be open then.
 */
#include "progress_line.h"

#include <unistd.h>

namespace {

// "1 h 05 min", "12 min 30 s", "40 s"
void TimeText(double seconds, char* text, std::size_t room) {
    // Rounds to the nearest second: 59.6 becomes 60 and reads "1 min 00 s".
    const long whole = static_cast<long>(seconds + 0.5);
    if (whole >= 3600) {
        std::snprintf(text, room, "%ld h %02ld min", whole / 3600, whole % 3600 / 60);
    } else if (whole >= 60) {
        std::snprintf(text, room, "%ld min %02ld s", whole / 60, whole % 60);
    } else {
        std::snprintf(text, room, "%ld s", whole);
    }
}

} // namespace

ProgressLine::ProgressLine(std::FILE* stream, const char* what)
    : stream_(stream), what_(what), terminal_(isatty(fileno(stream)) == 1),
      start_(std::chrono::steady_clock::now()), drawn_(start_) {}

ProgressLine::~ProgressLine() {
    Finish();
}

void ProgressLine::Update(std::size_t done, std::size_t total) {
    if (!terminal_ || total == 0) {
        return;
    }
    // Keeps the unsigned total - done below from wrapping around.
    if (done > total) {
        done = total;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first call draws at once and reaching total is not held back by the 200 ms; an unchanged
    // count is not redrawn.
    if (shown_ &&
        (done == drawnDone_ || (done < total && now - drawn_ < std::chrono::milliseconds(200)))) {
        return;
    }
    drawn_ = now;
    drawnDone_ = done;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    char left[32] = "estimating";
    // The rate is a guess until a share of the work and a second have passed.
    if (done == total) {
        TimeText(0.0, left, sizeof left);
    } else if (done > 0 && elapsed >= 1.0) {
        // Takes the rate so far as lasting: 25 of 100 done in 10 s leaves 10 * 75 / 25 = 30 s.
        TimeText(elapsed * static_cast<double>(total - done) / static_cast<double>(done), left,
                 sizeof left);
    }
    char line[160];
    const int width = std::snprintf(
        line, sizeof line, "%s: %3d%% done, %s left", what_,
        static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total)), left);
    // Spaces over what a longer line before left.
    std::fprintf(stream_, "\r%s%*s", line, width_ > width ? width_ - width : 0, "");
    std::fflush(stream_);
    width_ = width;
    shown_ = true;
}

void ProgressLine::Finish() {
    if (!shown_) {
        return;
    }
    std::fprintf(stream_, "\r%*s\r", width_, "");
    std::fflush(stream_);
    shown_ = false;
    width_ = 0;
}
