// Host entry: the command line (read before anything needs a display), the
// program directory, the Qt application, the program's resources and the
// real platform backend, then the program itself; its result is the exit
// code.
#include "app/main_dialog.h"
#include "platform/backend.h"
#include "platform/command_line.h"
#include "platform/program_location.h"
#include "platform/qt/display_open.h"
#include "platform/qt/module_path.h"
#include "platform/qt/qt_backend.h"
#include "platform/time_scale.h"
#include "platform/win_resources.h"
#include "resources/dialog_resources.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {

constexpr int CommandLineError = 2;
// Another copy runs on another program directory: the one asked for was not
// opened.
constexpr int OtherCopyRunsExitCode = 3;

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

int main(int argc, char** argv) {
    CommandLine commandLine;
    std::string error;
    if (!ParseCommandLine(argc, argv, &commandLine, &error)) {
        std::fprintf(stderr, "tarnwheel: %s\n", error.c_str());
        return CommandLineError;
    }
    if (commandLine.help) {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::printf("tarnwheel %s\n", TARNWHEEL_VERSION);
        return 0;
    }
    if (!commandLine.directory.empty() && !IsDirectory(commandLine.directory)) {
        std::fprintf(stderr, "tarnwheel: --dir %s: no such directory\n",
                     commandLine.directory.c_str());
        return CommandLineError;
    }
    const ProgramLocation location = LocateProgram(
        ExecutablePathFromArgument(argc > 0 ? argv[0] : nullptr), commandLine.directory);
    if (!location.notice.empty()) {
        std::fprintf(stderr, "%s\n", location.notice.c_str());
    }

    // Without a display: one line and the code of a lost display, not Qt's
    // abort.
    BeginOpeningDisplay("tarnwheel", QtBackend::LostDisplayExitCode);
    QApplication application(argc, argv);
    EndOpeningDisplay();
    // After Qt, which applies the user's locale: the program reads and
    // formats its numbers and text in C.UTF-8 whatever the user's settings.
    std::setlocale(LC_ALL, "C.UTF-8");

    // The demo and the tests may run the platform's clocks faster than real
    // time; the program itself is configured only by its data files.
    if (const char* scale = std::getenv("TARNWHEEL_TIME_SCALE")) {
        SetPlatformTimeScale(std::strtod(scale, nullptr));
    }
    RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);
    QtBackend backend(QtBackendOptions{location.modulePath, commandLine.zoom});
    SetPlatformBackend(&backend);
    wchar_t commandLineText[] = L"";
    const int exitCode = WinMain(nullptr, nullptr, commandLineText, 1);
    SetPlatformBackend(nullptr);
    return backend.StartRefused() ? OtherCopyRunsExitCode : exitCode;
}
