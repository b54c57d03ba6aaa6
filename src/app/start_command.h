// The Start and Route buttons.
#pragma once

#include "platform/win_types.h"

// Opens the port, loads the data, restores the route, sets the scale and
// starts the cycle, whose first run follows at once.
void OnStartCommand(HWND dialog);
// Lets the pilot pick another route file while the cycle runs.
void OnRouteCommand(HWND dialog);
