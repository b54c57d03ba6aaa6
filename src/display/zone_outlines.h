// Airspace zones near the aircraft as closed outlines, coloured by where the
// aircraft is against the zone's altitude band.
#pragma once

void DrawZones();
