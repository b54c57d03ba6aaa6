// Waypoints ahead of the aircraft: plain points as squares with their names,
// obstacles as spikes rising towards the horizon, near airfields as runway
// outlines.
#pragma once

void DrawAllWaypoints();
void DrawWaypointSymbol(int index);
