// tarnwheel-gps render: a recorded flight drawn by the system itself,
// without a display. The program runs its real cycle as fast as it can on a
// copy of a program directory, answering its reads from the recording, and
// the raster of every cycle is saved as a PNG frame; then an animation is
// made of them (GIF with ImageMagick's convert, MP4 with ffmpeg, when
// installed).
#pragma once

#include "cycle_reads.h"

#include <string>

struct RenderOptions {
    std::string recording;
    std::string directory = "."; // the program directory whose data is used
    std::string out;             // where the frames go
    std::string route;           // a route file of the directory; empty: status.txt's
    bool kindGiven = false;      // the recording's kind given, not taken from its name
    RecordingKind kind = RecordingKind::ReceiverLog;
    bool animation = true;
    bool quiet = false;
    bool help = false; // -h or --help after render
};

// argv[1] is "render" (its usage is part of UsageText). False, with a
// message in error, for an unknown option, a missing value or a missing
// recording or --out.
bool ParseRenderOptions(int argc, char** argv, RenderOptions* options, std::string* error);

// The exit code: 0 once the frames are saved.
int RunRender(const RenderOptions& options, int argc, char** argv);
