// The write calls a thread has made, for tests and benchmarks that count
// what a piece of work costs the disk.
#pragma once

// Write calls of this thread so far, as the kernel counts them; -1 unknown.
long WriteCalls();
