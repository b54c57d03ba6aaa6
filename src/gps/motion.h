// Ground speed and track from the change of position over one cycle.
#pragma once

// Sets AircraftState.groundSpeed and AircraftState.track from the step
// between the previous and the current position.
void UpdateMotion();

// Direction of an east/north offset, in radians clockwise from north, between
// 0 and 2 pi (due north with no east part is 6.28318).
float BearingOf(float east, float north);
