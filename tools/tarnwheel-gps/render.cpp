/*
 * Draws a recorded flight by running the program itself, through WinMain, on a private copy of its
 * data. RunRender turns the recording into reads, prepares the output and scratch folders, and
 * gives the reads to a RenderBackend, which calls back for each drawn cycle. Worker threads save
 * those frames as PNG files and add them to a GIF while the program goes on. Afterwards the
 * summary and the files the run wrote are put beside the frames, the scratch folder is removed,
 * and a video is tried last.
 */
#include "render.h"

#include "frame_workers.h"
#include "gif_writer.h"
#include "recorded_pace.h"
#include "render_backend.h"
#include "render_folder.h"
#include "render_run_directory.h"
#include "render_video.h"

#include "input_lines.h"
#include "input_quote.h"
#include "option_reader.h"
#include "progress_line.h"

#include "app/main_dialog.h"
#include "app/navigation_cycle.h"
#include "platform/file_replace.h"
#include "platform/win_crt.h"
#include "platform/win_resources.h"
#include "resources/dialog_resources.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns 1 so that a caller can report and leave in one statement. It cleans nothing up: a caller
// that owns the scratch folder has to remove it first.
int Fail(const std::string& message) {
    std::fprintf(stderr, "tarnwheel-gps render: %s\n", message.c_str());
    return 1;
}

// The GIF shows ten frames a second.
constexpr int GifDelayCentiseconds = 10;

// Frame 7 becomes frame-0007.png. Four digits are a minimum width, so names sort in flight order
// up to 9999 and merely grow longer after that.
std::string FrameName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", number);
    return name;
}

bool SaveFrame(const QImage& frame, const fs::path& path) {
    return frame.save(QString::fromStdString(path.string()), "PNG");
}

} // namespace

// Reads the command line after the mode word, with the same two passes as ParseOptions: help
// first, then the arguments. What is required is checked after the loop, so the order of the
// options does not matter.
bool ParseRenderOptions(int argc, char** argv, RenderOptions* options, std::string* error) {
    static const KnownOption table[] = {
        {"--help", NoValue},     {"--quiet", NoValue},        {"--no-animation", NoValue},
        {"--raw-data", NoValue}, {"--receiver-log", NoValue}, {"--dir", NeedsValue},
        {"--out", NeedsValue},   {"--route", NeedsValue},
    };
    if (OptionReader(argc, argv, 2, table, sizeof table / sizeof table[0]).AsksForHelp()) {
        options->help = true;
        return true;
    }
    OptionReader reader(argc, argv, 2, table, sizeof table / sizeof table[0]);
    for (;;) {
        std::string name;
        std::string value;
        const ArgumentKind kind = reader.Next(&name, &value, error);
        if (kind == ArgumentKind::End) {
            break;
        }
        if (kind == ArgumentKind::Error) {
            return false;
        }
        if (kind == ArgumentKind::Positional) {
            if (!options->recording.empty()) {
                *error = "unexpected argument " + value + " for render";
                return false;
            }
            options->recording = value;
        } else if (name == "--quiet") {
            options->quiet = true;
        } else if (name == "--no-animation") {
            options->animation = false;
        } else if (name == "--raw-data" || name == "--receiver-log") {
            // kindGiven keeps the guess from the file's name, made after the loop, from replacing
            // this choice.
            options->kindGiven = true;
            options->kind =
                name == "--raw-data" ? RecordingKind::RawData : RecordingKind::ReceiverLog;
        } else {
            (name == "--dir"   ? options->directory
             : name == "--out" ? options->out
                               : options->route) = value;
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
    // The route is later joined to the program directory, so it has to be a bare file name. An
    // empty route passes and leaves the route of the program's own status in force.
    if (options->route.find('/') != std::string::npos) {
        *error = "--route names a route file of the program directory";
        return false;
    }
    if (!options->kindGiven) {
        options->kind = RecordingKindOf(options->recording);
    }
    return true;
}

namespace {

// Lines of the recording skipped, and cycles past the most taken, on
// standard error.
void TellSkipped(const RenderOptions& options, const std::vector<std::string>& skipped) {
    // Goes to standard error and does not look at --quiet, so skipped lines are told even then.
    for (const std::string& line : LimitedMessages(skipped)) {
        std::fprintf(stderr, "tarnwheel-gps render: %s: %s\n", options.recording.c_str(),
                     PrintableLine(line).c_str());
    }
}

// The reads of the recording; a raw-data.txt at the pace it was flown.
bool RecordingReads(const RenderOptions& options, std::vector<std::string>* reads,
                    std::vector<std::string>* summary, std::string* error) {
    // Opened as binary, so the bytes reach CycleReads as they stand in the file.
    std::FILE* input = std::fopen(options.recording.c_str(), "rb");
    if (input == nullptr) {
        *error = "cannot open " + options.recording + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> skipped;
    *reads = CycleReads(input, options.kind, SerialReadSize, &skipped);
    std::fclose(input);
    // Only raw data has cycles missing between its records; a receiver's output is drawn as it was
    // read.
    if (options.kind != RecordingKind::RawData) {
        TellSkipped(options, skipped);
        return true;
    }
    PacedReads paced = RecordedPace(*reads);
    *reads = std::move(paced.reads);
    // The cycles made between the records count towards the most taken.
    if (reads->size() > MaxCycleReads) {
        // Interpolation can lift the count over the limit even when the records alone were below
        // it. The note is added only if CycleReads has not already left the same one, so it is
        // told once.
        reads->resize(MaxCycleReads);
        const std::string cut = CycleCapNote();
        if (std::find(skipped.begin(), skipped.end(), cut) == skipped.end()) {
            skipped.push_back(cut);
        }
    }
    TellSkipped(options, skipped);
    char line[256];
    std::snprintf(line, sizeof line,
                  "at the recorded pace: %d records of raw data, with the %d cycles between them "
                  "interpolated at the recording's GGA times",
                  paced.records, paced.interpolated);
    // Collected, not printed: RunRender writes these lines to the summary file and repeats them on
    // standard output unless --quiet is given.
    summary->push_back(line);
    if (paced.gapsLeft > 0) {
        std::snprintf(line, sizeof line,
                      "%d gaps between records not flown (longer than %.0f s, or a record "
                      "without a fix): the next record follows at once",
                      paced.gapsLeft, LongestFilledGapSeconds);
        summary->push_back(line);
    }
    return true;
}

// Frames, animations and the summary of an earlier rendering would mix with
// this one's.
void RemoveEarlierRendering(const fs::path& out) {
    std::error_code code;
    // With the error code a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(out, code)) {
        const std::string name = entry.path().filename().string();
        // Files that are not named like a rendering's are left alone. The summary and the run's
        // files also stay for now, because RunRender replaces or removes them after the run.
        if (IsRenderedFileName(name) && name != RenderSummaryName && !IsRunFile(name)) {
            fs::remove(entry.path(), code);
        }
    }
}

// Written whole through the safe rewrite, as every file the tools write.
bool WriteSummary(const fs::path& path, const std::vector<std::string>& summary) {
    std::string text;
    for (const std::string& line : summary) {
        text += line + "\n";
    }
    int errorNumber = 0;
    return ReplaceFileWhole(path.c_str(), text.data(), text.size(), &errorNumber);
}

} // namespace

// Returns 2 when the recording is refused as input, 1 for other failures and 0 on success. The
// checks run before the output folder is touched, and each return after the scratch folder exists
// removes that folder first.
int RunRender(const RenderOptions& options, int argc, char** argv) {
    std::string refusal;
    if (!InputLines().Open(options.recording, "an NMEA recording", InputContent::Recording,
                           &refusal)) {
        Fail(refusal);
        return 2;
    }
    std::vector<std::string> reads;
    std::vector<std::string> summary;
    std::string error;
    // Done before any folder is changed, so an unreadable recording leaves an earlier rendering as
    // it was.
    if (!RecordingReads(options, &reads, &summary, &error)) {
        return Fail(error);
    }
    if (!fs::is_directory(options.directory)) {
        return Fail("no program directory " + options.directory);
    }
    if (!options.route.empty() &&
        !fs::is_regular_file(fs::path(options.directory) / options.route)) {
        return Fail("no route " + options.route + " in " + options.directory);
    }

    const fs::path out(options.out);
    // Has to come before the folder is created and before RemoveEarlierRendering deletes from it;
    // it gets the program directory and the recording to compare with.
    if (!OutputFolderAllowed(out, options.directory, options.recording, &error)) {
        return Fail(error);
    }
    std::error_code code;
    fs::create_directories(out, code);
    // Asks whether the folder is there rather than whether it was made, since create_directories
    // also returns false for one that already exists.
    if (!fs::is_directory(out)) {
        return Fail("cannot make " + options.out);
    }
    RemoveEarlierRendering(out);

    const std::string scratch = MakeScratchDirectory();
    if (scratch.empty()) {
        return Fail("cannot make a directory to run the program in");
    }
    // The program works on this copy, so what it writes during the run does not land in the user's
    // directory. The status is rewritten only when --route was given.
    if (!CopyProgramData(options.directory, scratch, &error) ||
        (!options.route.empty() && !WriteRouteStatus(scratch, options.route, &error))) {
        fs::remove_all(scratch, code);
        return Fail(error);
    }
    wchar_t programPath[ProgramPathRoom + 16];
    // The name is appended without a separator, so scratch has to end in a slash.
    if (!PlatformPathFromPosix((scratch + "tarnwheel").c_str(), programPath, ProgramPathRoom)) {
        fs::remove_all(scratch, code);
        return Fail("the directory to run the program in has too long a path");
    }

    // The raster needs Qt's fonts and images, not a display; Qt wants a
    // private runtime directory, which the run's own directory is.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The last argument 0 keeps a runtime directory the user already has, whereas the platform
    // above is forced.
    setenv("XDG_RUNTIME_DIR", scratch.c_str(), 0);
    QGuiApplication application(argc, argv);
    // After Qt, which applies the user's locale: as the program runs.
    std::setlocale(LC_ALL, "C.UTF-8");
    RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);

    // Each frame is saved and added to the GIF on worker threads while the
    // program draws the next.
    GifWriter gif;
    const fs::path gifPath = out / "flight.gif";
    // Several frames may be saved at once and finish out of order; the number in each file name
    // keeps that harmless.
    FrameWorkers savers(FrameWorkers::SaverThreads(), [&out](const QImage& frame, int number) {
        return SaveFrame(frame, out / FrameName(number));
    });
    // A single worker, because frames must enter the GIF in flight order and gif is shared state.
    // The file is opened at frame 1, when the size of a frame is first known.
    FrameWorkers animator(1, [&gif, &gifPath](const QImage& frame, int number) {
        if (number == 1 &&
            !gif.Open(gifPath.string(), frame.width(), frame.height(), GifDelayCentiseconds)) {
            return false;
        }
        return gif.Add(frame);
    });
    int frames = 0;
    int exitCode = 0;
    {
        RenderBackend backend(programPath, reads);
        ProgressLine progress(stderr, "render");
        // Called while WinMain runs below. Counting before handing over makes the numbers start at
        // 1, which the animator relies on to open its file.
        backend.cycleDrawn = [&](const QImage& frame) {
            progress.Update(backend.ReadsTaken(), reads.size());
            ++frames;
            savers.Add(frame, frames);
            if (options.animation) {
                animator.Add(frame, frames);
            }
        };
        backend.boxShown = [&progress](const std::wstring& caption, const std::wstring& text) {
            progress.Finish(); // the message on a line of its own
            std::fprintf(stderr, "tarnwheel-gps render: the program says \"%ls\" (%ls)\n",
                         text.c_str(), caption.c_str());
        };
        wchar_t commandLine[] = L"";
        // The program runs inside this process and the call returns when it ends; the callbacks
        // above do their work in the meantime.
        exitCode = WinMain(nullptr, nullptr, commandLine, 1);
        progress.Finish();
    }
    const bool saved = savers.Finish();
    // The order matters: the animator finishes its queue before gif is closed, and gif.Finish is
    // not reached when no frame was drawn or no animation was wanted.
    const bool animated = animator.Finish() && frames > 0 && options.animation && gif.Finish();

    char line[512];
    std::snprintf(line, sizeof line, "%d frames in %s (%zu reads of %s)", frames,
                  options.out.c_str(), reads.size(), options.recording.c_str());
    // The frame count is known only now but belongs at the top, above the lines about the pace.
    summary.insert(summary.begin(), line);
    {
        // The inner block closes the logbook before the scratch folder is removed. If the run
        // wrote none, no lines are added.
        std::ifstream lines(fs::path(scratch) / "logbook.txt");
        for (std::string entry; std::getline(lines, entry);) {
            summary.push_back("logbook: " + entry);
        }
    }
    // What the program wrote of the rendered flight goes with its frames:
    // the logbook, the raw data and the route status (whose route path names
    // the run's copy of the route file), after the summary that marks the
    // folder as a rendering's.
    if (!WriteSummary(out / RenderSummaryName, summary)) {
        fs::remove_all(scratch, code);
        return Fail("cannot write " + (out / RenderSummaryName).string());
    }
    for (const char* name : RunFiles) {
        const fs::path written = fs::path(scratch) / name;
        if (fs::exists(written)) {
            fs::copy_file(written, out / name, fs::copy_options::overwrite_existing, code);
        } else {
            // A file this run did not write is removed from the output too, or one from an earlier
            // rendering would pass for this flight's.
            fs::remove(out / name, code);
        }
    }
    fs::remove_all(scratch, code);

    // Frame failures are reported only here, after the summary is written and the scratch folder
    // is gone, so these returns need no cleanup.
    if (!saved) {
        return Fail("cannot save the frames in " + options.out);
    }
    if (frames == 0) {
        // A negative exit code is taken to mean that the program never started; otherwise it ran
        // but drew nothing.
        return Fail(exitCode < 0 ? std::string("the program did not run")
                                 : "the program ran no cycle (is port.txt there?)");
    }
    if (!options.quiet) {
        for (const std::string& entry : summary) {
            std::printf("%s\n", entry.c_str());
        }
    }
    if (!options.animation) {
        return 0;
    }
    // A failed GIF does not stop the video. Either failure makes the status 1, and a later success
    // does not set it back.
    int status = 0;
    if (animated) {
        if (!options.quiet) {
            std::printf("animation: %s\n", gifPath.c_str());
        }
    } else {
        status = Fail("no GIF made: " + gif.Error());
    }
    std::string videoError;
    switch (MakeVideo(out, &videoError)) {
    case VideoResult::Made:
        if (!options.quiet) {
            std::printf("video: %s\n", (out / "flight.mp4").c_str());
        }
        break;
    // A missing ffmpeg is no failure: the frames and the GIF stand, and the status stays as it
    // was.
    case VideoResult::NoFfmpeg:
        if (!options.quiet) {
            std::printf("no video: ffmpeg is not installed\n");
        }
        break;
    case VideoResult::Failed:
        status = Fail("no video made: ffmpeg could not make flight.mp4" +
                      (videoError.empty() ? std::string() : " (" + videoError + ")"));
        break;
    }
    return status;
}
