// The route status file "status.txt": the active route's file and next point,
// saved at every end of the program and restored at Start.
#pragma once

// Replaces the file with "Route" and either the route file path, "Next wpt"
// and ActiveRoute.nextPoint (route active) or "NO". Nothing is written when
// the file cannot be created.
void WriteStatusFile();

// True, with ActiveRoute.fileName and ActiveRoute.nextPoint set, when the
// file names a route: its second line does not begin with N. False when the
// file is missing, ends before the second line or holds a path too long for
// ActiveRoute.fileName.
bool ReadStatusFile();
