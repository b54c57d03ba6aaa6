#include "render.h"

#include "render_backend.h"

#include "input_lines.h"
#include "input_quote.h"

#include "app/main_dialog.h"
#include "app/navigation_cycle.h"
#include "platform/win_crt.h"
#include "platform/win_resources.h"
#include "resources/dialog_resources.h"

#include <QGuiApplication>
#include <QImage>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Room for the program directory's path in the program (with the file
// names it appends).
constexpr std::size_t ProgramPathRoom = 100;

int Fail(const std::string& message) {
    std::fprintf(stderr, "tarnwheel-gps render: %s\n", message.c_str());
    return 1;
}

std::string FrameName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", number);
    return name;
}

bool IsFrameName(const std::string& name) {
    return name.rfind("frame-", 0) == 0 && name.size() > 10 &&
           name.compare(name.size() - 4, 4, ".png") == 0;
}

// A fresh directory for the program to run in, in TMPDIR (or /tmp when that
// path is too long for the program).
std::string MakeScratchDirectory() {
    std::string base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR");
        tmp != nullptr && tmp[0] == '/' && std::strlen(tmp) < ProgramPathRoom - 32) {
        base = tmp;
    }
    std::string pattern = base + "/tarnwheel-render-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        return std::string();
    }
    return std::string(buffer.data()) + "/";
}

// The data files of the directory, without what the program writes in
// flight: the recording being rendered may be its raw-data.txt, and the
// pilot's logbook stays as it is.
bool CopyProgramData(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code code;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, code)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || entry.path().extension() != ".txt" ||
            name == "raw-data.txt" || name == "logbook.txt") {
            continue;
        }
        if (!fs::copy_file(entry.path(), to / name, code)) {
            *error = "cannot copy " + entry.path().string() + ": " + code.message();
            return false;
        }
    }
    if (code) {
        *error = "cannot read " + from.string() + ": " + code.message();
        return false;
    }
    return true;
}

// status.txt naming the route, from its first point.
bool WriteRouteStatus(const std::string& scratch, const std::string& route, std::string* error) {
    wchar_t platformPath[512];
    if (!PlatformPathFromPosix((scratch + route).c_str(), platformPath, 512)) {
        *error = "the route's path is too long";
        return false;
    }
    std::FILE* file = std::fopen((scratch + "status.txt").c_str(), "w");
    if (file == nullptr) {
        *error = "cannot write the route status";
        return false;
    }
    std::fprintf(file, "Route\n%ls\nNext wpt\n0\n", platformPath);
    return std::fclose(file) == 0;
}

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

// flight.gif, and flight.mp4 when ffmpeg is installed: ten frames a second.
void MakeAnimations(const fs::path& out, int frames, bool quiet) {
    bool notFound = false;
    // Without dithering: the frames have a few colours, and the GIF keeps them
    // exactly (with dithering convert takes a hundred times longer).
    std::vector<std::string> convert = {"convert", "-delay",  "10",      "-loop",
                                        "0",       "+dither", "-colors", "256"};
    for (int i = 1; i <= frames; ++i) {
        convert.push_back((out / FrameName(i)).string());
    }
    const std::string gif = (out / "flight.gif").string();
    convert.push_back(gif);
    if (RunTool(convert, &notFound)) {
        if (!quiet) {
            std::printf("animation: %s\n", gif.c_str());
        }
    } else {
        std::fprintf(stderr, "tarnwheel-gps render: %s\n",
                     notFound ? "no GIF: ImageMagick's convert is not installed"
                              : "convert could not make the GIF");
    }
    const std::string mp4 = (out / "flight.mp4").string();
    const std::vector<std::string> ffmpeg = {
        "ffmpeg",     "-y",      "-loglevel", "error",
        "-framerate", "10",      "-i",        (out / "frame-%04d.png").string(),
        "-pix_fmt",   "yuv420p", mp4};
    if (RunTool(ffmpeg, &notFound)) {
        if (!quiet) {
            std::printf("video: %s\n", mp4.c_str());
        }
    } else if (!notFound) {
        std::fprintf(stderr, "tarnwheel-gps render: ffmpeg could not make the video\n");
    }
}

} // namespace

bool ParseRenderOptions(int argc, char** argv, RenderOptions* options, std::string* error) {
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--quiet") {
            options->quiet = true;
        } else if (name == "--no-animation") {
            options->animation = false;
        } else if (name == "--raw-data" || name == "--receiver-log") {
            options->kindGiven = true;
            options->kind =
                name == "--raw-data" ? RecordingKind::RawData : RecordingKind::ReceiverLog;
        } else if (name == "--dir" || name == "--out" || name == "--route") {
            if (i + 1 >= argc) {
                *error = name + " needs a value";
                return false;
            }
            std::string& value = name == "--dir"   ? options->directory
                                 : name == "--out" ? options->out
                                                   : options->route;
            value = argv[++i];
        } else if (name.rfind("--", 0) != 0 && options->recording.empty()) {
            options->recording = name;
        } else {
            *error = "unexpected argument " + name + " for render";
            return false;
        }
    }
    if (options->recording.empty()) {
        *error = "render needs the NMEA file to draw";
        return false;
    }
    if (options->out.empty()) {
        *error = "render needs --out (the directory for the frames)";
        return false;
    }
    if (options->route.find('/') != std::string::npos) {
        *error = "--route names a route file of the program directory";
        return false;
    }
    if (!options->kindGiven) {
        options->kind = RecordingKindOf(options->recording);
    }
    return true;
}

int RunRender(const RenderOptions& options, int argc, char** argv) {
    std::string refusal;
    if (!InputLines().Open(options.recording, "an NMEA recording", InputContent::Recording,
                           &refusal)) {
        Fail(refusal);
        return 2;
    }
    std::FILE* input = std::fopen(options.recording.c_str(), "rb");
    if (input == nullptr) {
        return Fail("cannot open " + options.recording + ": " + std::strerror(errno));
    }
    std::vector<std::string> skipped;
    const std::vector<std::string> reads =
        CycleReads(input, options.kind, SerialReadSize, &skipped);
    std::fclose(input);
    for (const std::string& line : LimitedMessages(skipped)) {
        std::fprintf(stderr, "tarnwheel-gps render: %s: %s\n", options.recording.c_str(),
                     PrintableLine(line).c_str());
    }
    if (!fs::is_directory(options.directory)) {
        return Fail("no program directory " + options.directory);
    }
    if (!options.route.empty() &&
        !fs::is_regular_file(fs::path(options.directory) / options.route)) {
        return Fail("no route " + options.route + " in " + options.directory);
    }

    const fs::path out(options.out);
    std::error_code code;
    fs::create_directories(out, code);
    if (!fs::is_directory(out)) {
        return Fail("cannot make " + options.out);
    }
    // Frames of an earlier rendering would join this one's animation.
    for (const fs::directory_entry& entry : fs::directory_iterator(out, code)) {
        if (IsFrameName(entry.path().filename().string())) {
            fs::remove(entry.path(), code);
        }
    }

    const std::string scratch = MakeScratchDirectory();
    if (scratch.empty()) {
        return Fail("cannot make a directory to run the program in");
    }
    std::string error;
    if (!CopyProgramData(options.directory, scratch, &error) ||
        (!options.route.empty() && !WriteRouteStatus(scratch, options.route, &error))) {
        fs::remove_all(scratch, code);
        return Fail(error);
    }
    wchar_t programPath[ProgramPathRoom + 16];
    if (!PlatformPathFromPosix((scratch + "tarnwheel").c_str(), programPath, ProgramPathRoom)) {
        fs::remove_all(scratch, code);
        return Fail("the directory to run the program in has too long a path");
    }

    // The raster needs Qt's fonts and images, not a display; Qt wants a
    // private runtime directory, which the run's own directory is.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", scratch.c_str(), 0);
    QGuiApplication application(argc, argv);
    // After Qt, which applies the user's locale: as the program runs.
    std::setlocale(LC_ALL, "C.UTF-8");
    RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);

    int frames = 0;
    bool saved = true;
    int exitCode = 0;
    {
        RenderBackend backend(programPath, reads);
        backend.cycleDrawn = [&](const QImage& frame) {
            ++frames;
            const std::string path = (out / FrameName(frames)).string();
            saved = frame.save(QString::fromStdString(path), "PNG") && saved;
        };
        backend.boxShown = [](const std::wstring& caption, const std::wstring& text) {
            std::fprintf(stderr, "tarnwheel-gps render: the program says \"%ls\" (%ls)\n",
                         text.c_str(), caption.c_str());
        };
        wchar_t commandLine[] = L"";
        exitCode = WinMain(nullptr, nullptr, commandLine, 1);
    }

    // What the program wrote of the rendered flight goes with its frames:
    // the logbook, the raw data and the route status (whose route path names
    // the run's copy of the route file).
    for (const char* name : {"logbook.txt", "raw-data.txt", "status.txt"}) {
        const fs::path written = fs::path(scratch) / name;
        if (fs::exists(written)) {
            fs::copy_file(written, out / name, fs::copy_options::overwrite_existing, code);
        } else {
            fs::remove(out / name, code);
        }
    }
    fs::remove_all(scratch, code);

    if (!saved) {
        return Fail("cannot save the frames in " + options.out);
    }
    if (frames == 0) {
        return Fail(exitCode < 0 ? std::string("the program did not run")
                                 : "the program ran no cycle (is port.txt there?)");
    }
    if (!options.quiet) {
        std::printf("%d frames in %s (%zu reads of %s)\n", frames, options.out.c_str(),
                    reads.size(), options.recording.c_str());
        std::ifstream lines(out / "logbook.txt");
        for (std::string line; std::getline(lines, line);) {
            std::printf("logbook: %s\n", line.c_str());
        }
    }
    if (options.animation) {
        MakeAnimations(out, frames, options.quiet);
    }
    return 0;
}
