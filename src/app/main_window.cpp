/*
 * Holds the state that dialog and cycle share; the reset releases no device context.
 */
#include "app/main_window.h"

wchar_t ModulePath[ModulePathCapacity];
wchar_t ProgramDirectory[ProgramDirectoryCapacity];
std::int32_t CyclePeriod = 0;
HDC WindowDc = nullptr;

void ResetMainWindowState() {
    ModulePath[0] = L'\0';
    ProgramDirectory[0] = L'\0';
    CyclePeriod = 0;
    WindowDc = nullptr;
}
