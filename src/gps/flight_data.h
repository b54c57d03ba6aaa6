// The flight numbers in the view: track and ground speed at the lower right,
// altitude at the lower left, the zoom value near the top left.
#pragma once

void DrawFlightData();
