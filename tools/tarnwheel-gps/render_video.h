// The rendered frames as an MP4 video, by ffmpeg when it is installed.
#pragma once

#include <filesystem>
#include <string>

enum class VideoResult {
    Made,
    NoFfmpeg, // ffmpeg is not installed
    Failed,
};

// Encodes out/frame-0001.png and on, ten frames a second, into
// out/flight.mp4. It is written under a temporary name first, so that a
// failed or cut encoding never stands under the video's name. error: what
// ffmpeg last said, when it failed.
VideoResult MakeVideo(const std::filesystem::path& out, std::string* error);
