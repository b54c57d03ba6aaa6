// The aircraft's own marks: the reference cross at the origin, coloured by
// the fix state, and the speed dashes ahead of it in flight.
#pragma once

void DrawReferenceCross();
void DrawPitchMarks();
