// How much faster than real time the platform runs its clocks: timer
// periods, Sleep and the serial read time-outs are divided by the scale, so
// that a demonstration or a test can fly a whole flight in minutes while the
// system's own code keeps its 4-second arithmetic. Only the host entry sets
// it, for the demo and the tests; it is 1 unless set.
#pragma once

// k above 0 and finite; any other value sets the scale back to 1.
void SetPlatformTimeScale(double k);
double PlatformTimeScale();
