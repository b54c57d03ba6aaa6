// The route status file "status.txt": the active route's file and next point,
// saved at every end of the program and restored at Start.
#pragma once

// Whether this run has taken up the remembered route: Start read the file,
// or the pilot chose a route file. Until then the file is the only record of
// the route, and a run that ends (a failed Start, a close before Start)
// leaves it as it was.
extern bool RouteStatusTaken;

// Replaces the file with "Route" and either the route file path, "Next wpt"
// and ActiveRoute.nextPoint (route active) or "NO", once RouteStatusTaken;
// before that, and when the file cannot be created, nothing is written.
void WriteStatusFile();

// True, with ActiveRoute.fileName and ActiveRoute.nextPoint set, when the
// file names a route: its second line does not begin with N. False when the
// file is missing, ends before the second line or holds a path too long for
// ActiveRoute.fileName.
bool ReadStatusFile();

// Back to program start: the route status not yet taken up.
void ResetRouteStatus();
