/*
 * Puts the modules' globals back to their start values by calling each module's own reset in turn,
 * so knowledge of what to clear stays beside the data.
 */
#include "app/system_state.h"

#include "app/directory_check.h"
#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "display/projection.h"
#include "display/world_window.h"
#include "flightlog/airborne.h"
#include "flightlog/raw_data.h"
#include "flightlog/takeoff_landing.h"
#include "gps/aircraft_state.h"
#include "gps/gga_fix.h"
#include "gps/serial_link.h"
#include "navdb/route_file.h"
#include "navdb/status_file.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"

void ResetSystemState() {
    ResetMainWindowState();
    ResetNavigationCycle();
    ResetViewScale();
    // More than clearing: the held pen and brushes are deleted before their handles are forgotten,
    // so repeated resets do not pile up GDI objects.
    ResetDrawSurface();
    ResetAirborne();
    ResetTakeoffLanding();
    ResetTrackTrail();
    ResetAircraftState();
    ResetGgaFix();
    ResetSerialLink();
    ResetWorldWindow();
    ResetProjection();
    ResetWaypointTable();
    ResetZoneTable();
    ResetActiveRoute();
    ResetRouteStatus();
    ResetDirectoryCheck();
}
