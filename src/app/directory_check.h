// What Start looks at in the program directory before the flight: the
// leftovers of a rewrite that was killed are removed, and a directory where
// the logbook, the raw data and the route status cannot be written is said
// once, in a box; the flight goes on without them.
#pragma once

#include "platform/win_types.h"

inline constexpr const wchar_t* ReadOnlyDirectoryText =
    L"Program directory read-only: no logbook, raw data or route saved";
inline constexpr const wchar_t* ReadOnlyDirectoryCaption = L"Program directory";

// At most one box per run, however often Start is pressed.
void CheckProgramDirectory(HWND dialog);

// Back to program start: nothing said yet.
void ResetDirectoryCheck();
