// The request to stop: SIGINT, SIGTERM and SIGHUP set it, and every wait of
// the simulator looks at it, so that it ends cleanly and removes its link.
// A request also makes StopFd readable, so that a wait sleeps on it beside
// its input instead of waking now and then to look at the flag.
#pragma once

// Installs the handlers (without SA_RESTART, so that a blocking call returns
// early) and ignores SIGPIPE, so that a closed log pipe cannot kill the
// program before it has cleaned up.
void InstallStopHandlers();
bool StopRequested();
// Readable once a stop has been requested, until ClearStopRequest; -1 only
// when no pipe could be made.
int StopFd();
// For callers that end a run themselves, such as tests.
void RequestStop();
void ClearStopRequest();
