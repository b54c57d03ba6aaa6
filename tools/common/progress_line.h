// One line of progress on long work, on a terminal only: what runs, the
// share done and the time left, redrawn in place a few times a second and
// cleared at the end. Nothing at all when the stream is not a terminal, so
// logs and pipes stay clean.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>

class ProgressLine {
  public:
    // what: a short name of the work ("render", "laying outlines"), kept as
    // given; it must outlive the line.
    ProgressLine(std::FILE* stream, const char* what);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // done of total; drawn at most five times a second, and at the end.
    // Draws into a fixed buffer: no allocation.
    void Update(std::size_t done, std::size_t total);
    // Clears the line, if one was drawn.
    void Finish();

  private:
    std::FILE* stream_;
    const char* what_;
    bool terminal_;
    bool shown_ = false;
    int width_ = 0;
    std::size_t drawnDone_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point drawn_;
};
