#include "render_video.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs a program found on PATH and waits for it. False when it is not
// installed or fails; notFound tells which.
bool RunTool(const std::vector<std::string>& arguments, bool* notFound) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    *notFound = spawned == ENOENT;
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

VideoResult MakeVideo(const fs::path& out) {
    const fs::path video = out / "flight.mp4";
    const fs::path partial = out / ".flight.mp4.partial";
    // The frames' size is even, as the H.264 encoder's colour format wants.
    const std::vector<std::string> ffmpeg = {"ffmpeg",
                                             "-y",
                                             "-nostdin",
                                             "-loglevel",
                                             "error",
                                             "-framerate",
                                             "10",
                                             "-i",
                                             (out / "frame-%04d.png").string(),
                                             "-pix_fmt",
                                             "yuv420p",
                                             "-f",
                                             "mp4",
                                             partial.string()};
    bool notFound = false;
    const bool made = RunTool(ffmpeg, &notFound);
    std::error_code code;
    if (made) {
        fs::rename(partial, video, code);
        if (!code) {
            return VideoResult::Made;
        }
    }
    fs::remove(partial, code);
    return notFound ? VideoResult::NoFfmpeg : VideoResult::Failed;
}
