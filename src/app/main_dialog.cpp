/*
 * Starts the program as a single modal dialog and routes its messages. WinMain registers the
 * window class and blocks in the dialog until Shutdown ends it. In between, MainDialogProc readies
 * the draw surface and hands commands to the Start, route and zoom code and timer ticks to
 * OnCycleTick. The paths and the device context it works with are the globals of main_window.
 */
#include "app/main_dialog.h"

#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/program_directory.h"
#include "app/start_command.h"
#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "gps/serial_link.h"
#include "navdb/status_file.h"
#include "platform/win_resources.h"
#include "platform/win_serial.h"
#include "platform/win_ui.h"
#include "resources/dialog_resources.h"

#include <cstdint>
#include <cwchar>

namespace {

// The Done button in the title bar arrives as an ordinary IDOK command.
inline constexpr int CommandDone = IDOK;

void InitMainDialog(HWND dialog) {
    const DWORD length = GetModuleFileNameW(nullptr, ModulePath, ModulePathCapacity);
    // A path that was cut comes back with a length equal to the capacity, so at most 127
    // characters are accepted. GetProgramDirectory runs only on a whole path.
    if (length == 0 || length >= ModulePathCapacity || !GetProgramDirectory(ModulePath)) {
        // A path that does not fit is refused rather than cut: a cut path
        // would name another directory.
        ModulePath[0] = L'\0';
        ProgramDirectory[0] = L'\0';
        MessageBoxW(dialog, L"Program directory path too long", MainWindowCaption, MB_OK);
    }
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
    SHInitDialog(&info);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case CommandDone:
        ReleaseDrawObjects();
        Shutdown(dialog, 1);
        return TRUE;
    case ControlStart:
        OnStartCommand(dialog);
        return TRUE;
    case ControlRoute:
        OnRouteCommand(dialog);
        return TRUE;
    case ControlZoomOut:
        OnZoomOut();
        return FALSE;
    case ControlZoomIn:
        OnZoomIn();
        return FALSE;
    default:
        return FALSE;
    }
}

// Draws nothing: the pair only marks the window as painted, without which WM_PAINT would keep
// coming. The picture itself comes from the navigation cycle.
void ValidateWindow(HWND dialog) {
    PAINTSTRUCT paint;
    BeginPaint(dialog, &paint);
    EndPaint(dialog, &paint);
}

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, wchar_t* /*commandLine*/,
            int /*show*/) {
    SHInitExtraControls();
    HWND running = FindWindowW(MainWindowClass, nullptr);
    if (running != nullptr) {
        // The lowest bit asks for the running window's owned windows too.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(running) | 1u));
        return 0;
    }
    CyclePeriod = NavigationCyclePeriod;

    WNDCLASSW windowClass{};
    // Starts from the system's dialog class, so the new class keeps its window procedure and
    // differs only in instance, icon and name.
    if (!GetClassInfoW(nullptr, L"Dialog", &windowClass)) {
        return 0;
    }
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(MainIconResource));
    windowClass.lpszClassName = MainWindowClass;
    if (RegisterClassW(&windowClass) == 0) {
        return 0;
    }

    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(MainDialogResource), RT_DIALOG);
    const auto* dialogTemplate =
        static_cast<const DialogTemplate*>(LoadResource(instance, resource));
    // Returns once EndDialog has been called; its code, 1 after Done or 0 after a close, becomes
    // the program's result.
    return static_cast<int>(
        DialogBoxIndirectParamW(instance, dialogTemplate, nullptr, MainDialogProc, 0));
}

INT_PTR MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    InitDrawSurface(&WindowDc, dialog);
    switch (message) {
    case WM_SIZE:
        return TRUE;
    case WM_PAINT:
    case WM_SHOWWINDOW:
        ValidateWindow(dialog);
        return FALSE;
    case WM_CLOSE:
        Shutdown(dialog, 0);
        return TRUE;
    case WM_INITDIALOG:
        InitMainDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(dialog, wParam);
    case WM_TIMER:
        return OnCycleTick(dialog, wParam);
    default:
        return FALSE;
    }
}

// Ticks arrive through the same message loop as this call, so none runs between closing the port
// and stopping the timer.
void Shutdown(HWND dialog, INT_PTR endCode) {
    WriteStatusFile();
    CloseHandle(CurrentPortHandle());
    KillTimer(dialog, CycleTimer);
    EndDialog(dialog, endCode);
}
