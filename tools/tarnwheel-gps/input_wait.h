// Waiting without waking: until input arrives, a deadline passes or a stop
// is requested, whichever comes first, asleep in one call in between, so a
// quiet input costs nothing.
#pragma once

// Far enough ahead to mean "no deadline".
inline constexpr double NoDeadline = 1e300;

enum class WaitResult { Readable, DeadlinePassed, Stopped, Failed };

// fd: what to wait for (-1: nothing, only the deadline or a stop). deadline:
// seconds of the monotonic clock, or NoDeadline. Failed, with errno set,
// when the wait itself fails.
WaitResult WaitForInput(int fd, double deadline);
