// Host entry: the Qt application, the program's resources and the real
// platform backend, then the program itself; its result is the exit code.
#include "app/main_dialog.h"
#include "platform/backend.h"
#include "platform/qt/qt_backend.h"
#include "platform/time_scale.h"
#include "platform/win_resources.h"
#include "resources/dialog_resources.h"

#include <QApplication>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // After Qt, which applies the user's locale: the program reads and
    // formats its numbers and text in C.UTF-8 whatever the user's settings.
    std::setlocale(LC_ALL, "C.UTF-8");

    // The demo and the tests may run the platform's clocks faster than real
    // time; the program itself is configured only by its data files.
    if (const char* scale = std::getenv("TARNWHEEL_TIME_SCALE")) {
        SetPlatformTimeScale(std::strtod(scale, nullptr));
    }
    RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);
    QtBackend backend(argc > 0 ? argv[0] : nullptr);
    SetPlatformBackend(&backend);
    wchar_t commandLine[] = L"";
    const int exitCode = WinMain(nullptr, nullptr, commandLine, 1);
    SetPlatformBackend(nullptr);
    return exitCode;
}
