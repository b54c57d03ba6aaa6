// The main window's globals: the executable's path and directory, the cycle
// period and the window's device context.
#pragma once

#include "platform/win_types.h"

#include <cstdint>

inline constexpr int ModulePathCapacity = 128;
inline constexpr int ProgramDirectoryCapacity = 128;

extern wchar_t ModulePath[ModulePathCapacity];
// The executable's directory with its trailing backslash; every data file is
// this directory followed by the file name.
extern wchar_t ProgramDirectory[ProgramDirectoryCapacity];
extern std::int32_t CyclePeriod;
// Null until the Start command obtains it.
extern HDC WindowDc;

// Dialog controls.
inline constexpr int ControlGgaPanel = 4001;
inline constexpr int ControlStart = 4002;
inline constexpr int ControlLatitudeLabel = 4003;
inline constexpr int ControlLongitudeLabel = 4004;
inline constexpr int ControlRoute = 4005;
inline constexpr int ControlZoomOut = 4006;
inline constexpr int ControlZoomIn = 4007;

void ResetMainWindowState();
