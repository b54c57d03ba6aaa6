/*
 * Takes over Qt's messages while the display is opened, so that a failed start ends in one plain
 * line on stderr and the caller's exit code. Between BeginOpeningDisplay and EndOpeningDisplay,
 * HoldOrEnd holds each message, and ends the process at a fatal one. The state is shared by the
 * whole process, so openings cannot nest.
 */
#include "platform/qt/display_open.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A message and its context; the context's strings are Qt's own literals,
// which outlive the start.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

const char* Program = "tarnwheel";
int ExitCode = 2;
QtMessageHandler Previous = nullptr;
std::vector<HeldMessage> Held;
std::string Line;

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        Held.push_back(HeldMessage{type, context.file, context.line, context.function,
                                   context.category, text});
        return;
    }
    std::fprintf(stderr, "%s: %s\n", Program, NoDisplayText());
    std::fflush(stderr);
    // Ends without exit handlers or destructors, in the middle of Qt's start; it flushes no stdio,
    // hence the fflush before it. Messages held so far are dropped.
    _exit(ExitCode);
}

} // namespace

const char* NoDisplayText() {
    const std::string advice = "set DISPLAY or WAYLAND_DISPLAY, or see tarnwheel-gps render";
    if (IsSet("QT_QPA_PLATFORM")) {
        Line = std::string("no display: Qt's platform QT_QPA_PLATFORM=") +
               std::getenv("QT_QPA_PLATFORM") + " could not start; " + advice;
    } else if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) {
        std::string names;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (IsSet(name)) {
                // With both set this gives "DISPLAY=:0 nor WAYLAND_DISPLAY=wayland-0".
                names +=
                    (names.empty() ? "" : " nor ") + std::string(name) + "=" + std::getenv(name);
            }
        }
        Line = "no display: cannot connect to " + names + "; " + advice;
    } else {
        Line = "no display: " + advice;
    }
    // Points into Line, so it holds only until the next call.
    return Line.c_str();
}

void BeginOpeningDisplay(const char* program, int exitCode) {
    Program = program;
    ExitCode = exitCode;
    Held.clear();
    Previous = qInstallMessageHandler(HoldOrEnd);
}

void EndOpeningDisplay() {
    // The earlier handler must be back first: qt_message_output calls the installed one, and
    // HoldOrEnd would add to Held while the loop walks it.
    qInstallMessageHandler(Previous);
    for (const HeldMessage& message : Held) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        qt_message_output(message.type, context, message.text);
    }
    Held.clear();
}
