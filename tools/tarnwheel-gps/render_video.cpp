/*
 * Runs ffmpeg as a child process and turns its outcome into a VideoResult. MakeVideo lends a
 * temporary file to RunTool as the child's standard error, and LastLine reads the message back
 * after the child has ended. The encoding goes to a partial file, which is renamed on success and
 * removed otherwise.
 */
#include "render_video.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs a program found on PATH and waits for it, its standard error into
// errors. False when it is not installed or fails; notFound tells which.
bool RunTool(const std::vector<std::string>& arguments, std::FILE* errors, bool* notFound) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // The pointers lead into arguments, which must stay unchanged until the child is started.
        // The cast only suits the signature, as posix_spawnp does not alter the strings.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errors != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, fileno(errors), STDERR_FILENO);
    }
    pid_t child = 0;
    // The error comes back as the result, not in errno; ENOENT means that no such program was
    // found.
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    *notFound = spawned == ENOENT;
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    // A signal may interrupt the wait; without the retry the child would be left unreaped.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The last line the tool wrote, for the one line that says what failed.
std::string LastLine(std::FILE* errors) {
    std::string last;
    if (errors == nullptr) {
        return last;
    }
    // The child shared this file's position and left it after its last output.
    std::rewind(errors);
    char line[512];
    while (std::fgets(line, sizeof line, errors) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        if (!text.empty()) {
            last = text;
        }
    }
    return last;
}

} // namespace

VideoResult MakeVideo(const fs::path& out, std::string* error) {
    const fs::path video = out / "flight.mp4";
    // Kept beside the video, so the rename stays within one folder. This ending tells ffmpeg no
    // format, hence the -f mp4 below.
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
    std::FILE* errors = std::tmpfile();
    const bool made = RunTool(ffmpeg, errors, &notFound);
    *error = LastLine(errors);
    if (errors != nullptr) {
        std::fclose(errors);
    }
    std::error_code code;
    if (made) {
        fs::rename(partial, video, code);
        if (!code) {
            return VideoResult::Made;
        }
        *error = "cannot name " + video.string() + ": " + code.message();
    }
    // Also reached when the rename failed, which gives Failed because notFound is then false. The
    // outcome of the removal is ignored, so error keeps the earlier message.
    fs::remove(partial, code);
    return notFound ? VideoResult::NoFfmpeg : VideoResult::Failed;
}
