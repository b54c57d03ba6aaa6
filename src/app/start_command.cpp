#include "app/start_command.h"

#include "app/directory_check.h"
#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/view_scale.h"
#include "gps/serial_link.h"
#include "navdb/route_file.h"
#include "navdb/status_file.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "platform/win_serial.h"
#include "platform/win_ui.h"

void OnStartCommand(HWND dialog) {
    if (!ReadPortFile(dialog)) {
        MessageBoxW(dialog, L"Failed Open port-file", L"Open port-file", MB_OK);
        return;
    }
    // Pressed again while running: the port this program holds is closed
    // only now, right before it is opened again (the exclusive open would
    // fail otherwise); until here the cycles go on reading it.
    CloseOpenSerialPort();
    if (!OpenSerialPort()) {
        MessageBoxW(dialog, L"Failed Open COM-port", L"Open COM-port", MB_OK);
        return;
    }
    PurgeComm(CurrentPortHandle(), PURGE_RXCLEAR | PURGE_TXCLEAR);
    Sleep(1000);
    WindowDc = GetDC(dialog);
    CheckProgramDirectory(dialog);

    if (!LoadWaypoints()) {
        MessageBoxW(dialog, L"No waypoints", L"Waypoint errors", MB_OK);
    }
    LoadZones();
    ActiveRoute.active = ReadStatusFile();
    RouteStatusTaken = true;
    if (ActiveRoute.active) {
        LoadRoute(dialog);
    }

    ViewScale = StartViewScale;
    SetViewFromScale();
    ViewRect = RECT{0, 0, 240, 266};
    SkyRect = RECT{0, 0, 240, HorizonRow};
    GroundRect = RECT{0, HorizonRow, 240, 266};

    SetTimer(dialog, CycleTimer, static_cast<UINT>(CyclePeriod), nullptr);
    PostMessageW(dialog, WM_TIMER, CycleTimer, 0);
}

void OnRouteCommand(HWND dialog) {
    if (ChooseRouteFile(dialog)) {
        RouteStatusTaken = true;
    } else {
        MessageBoxW(dialog, L"No route", L"Route error", MB_OK);
    }
    ActiveRoute.nextPoint = 0;
    LoadRoute(dialog);
}
