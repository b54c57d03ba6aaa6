// The active route in the view: the legs flown as a plain line, the active
// leg as a corridor from the abeam line, its continuation along the next
// leg, and labels with distance (on the ground) or arrival time (in the air).
#pragma once

void DrawRoute();
