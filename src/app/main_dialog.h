// Program entry and the main dialog: the single-instance check, the window
// class, the dialog procedure that every message passes through, and the
// shutdown that saves the route status and frees the port.
#pragma once

#include "platform/win_types.h"

#include <cstdint>

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, wchar_t* commandLine, int show);
INT_PTR MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void Shutdown(HWND dialog, INT_PTR endCode);

inline constexpr std::int32_t NavigationCyclePeriod = 4000;
