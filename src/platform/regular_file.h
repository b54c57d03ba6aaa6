// Data files are opened only when they are regular files (or links to
// them), and opening never blocks.
#pragma once

// Opens path with the given open() flags without blocking (a FIFO or a
// device in its place would wait for a peer) and keeps it only when it is a
// regular file; then reads and writes block as usual. -1 otherwise.
int OpenRegularFile(const char* path, int flags);
