// An animated GIF written frame by frame as the frames come, so that a
// flight of any length fits: nothing but the frame being written is held in
// memory. The file goes through the platform's safe rewrite: a temporary
// file beside it that takes its name only when whole and synced.
#pragma once

#include "platform/file_replace.h"

#include <QImage>

#include <string>

struct GifFileType;

class GifWriter {
  public:
    GifWriter() = default;
    ~GifWriter(); // an unfinished file is removed
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Starts path's temporary file for frames of width x height shown
    // delayCentiseconds each, looping for ever. False, with the reason in
    // Error(), when it cannot be made.
    bool Open(const std::string& path, int width, int height, int delayCentiseconds);
    // Appends a frame of the size given at Open. Each frame has its own
    // palette: its colours exactly when it has at most 256 (the program
    // draws with a few), otherwise a 6 x 6 x 6 colour cube.
    bool Add(const QImage& frame);
    // Completes the file and gives it its name.
    bool Finish();

    const std::string& Error() const { return error_; }

    // What giflib writes into, and the errno of its first failed write.
    struct Output {
        FileReplacement replacement;
        bool open = false;
        int error = 0;
    };

  private:
    bool Fail(const std::string& what);
    void Discard();

    Output output_;
    GifFileType* gif_ = nullptr;
    std::string path_;
    int width_ = 0;
    int height_ = 0;
    int delay_ = 0;
    std::string error_;
};
