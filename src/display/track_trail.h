// The trail of recorded positions as a red line, newest on top of the view.
#pragma once

void DrawTrail();
