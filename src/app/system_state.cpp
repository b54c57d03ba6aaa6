#include "app/system_state.h"

#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/screen_layout.h"
#include "display/draw_surface.h"
#include "flightlog/airborne.h"
#include "gps/aircraft_state.h"
#include "gps/gga_fix.h"
#include "gps/serial_link.h"

void ResetSystemState() {
    ResetMainWindowState();
    ResetNavigationCycle();
    ResetScreenLayout();
    ResetDrawSurface();
    ResetAirborne();
    ResetAircraftState();
    ResetGgaFix();
    ResetSerialLink();
}
