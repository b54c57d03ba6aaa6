// The active leg: the distance to its end point, the readout of the next
// point, and the advance to the following leg once the aircraft has passed
// abeam of the next point.
#pragma once

void SequenceLeg();
