// The request to stop: SIGINT, SIGTERM and SIGHUP set it, and every wait of
// the simulator looks at it, so that it ends cleanly and removes its link.
#pragma once

// Installs the handlers (without SA_RESTART, so that a blocking call returns
// early) and ignores SIGPIPE, so that a closed log pipe cannot kill the
// program before it has cleaned up.
void InstallStopHandlers();
bool StopRequested();
// For callers that end a run themselves, such as tests.
void RequestStop();
void ClearStopRequest();
