// What the Qt backend's files share about the running dialog: the handles
// of the running dialog and of another copy's window, and the backend whose
// dialog runs with the thread it runs on, for the exit handler.
#pragma once

#include "platform/win_types.h"

#include <thread>

class QtBackend;

HWND DialogHandle();
HWND RunningCopyHandle();

extern QtBackend* RunningBackend;
extern std::thread::id DialogThread;
