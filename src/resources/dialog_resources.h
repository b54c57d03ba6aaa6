// The program's resources: the main dialog's template, its icon, and the
// window class name that the template and the single-instance check share.
#pragma once

#include "platform/win_resources.h"

inline constexpr WORD MainDialogResource = 1001;
inline constexpr WORD MainIconResource = 8001;
inline const wchar_t* const MainWindowClass = L"Quillet_Class";
inline const wchar_t* const MainWindowCaption = L"GPS Tarnwheel 1.1";

extern const ResourceEntry ProgramResourceTable[];
extern const int ProgramResourceTableCount;
