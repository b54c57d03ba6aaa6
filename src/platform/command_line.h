// The program's command line, read before anything needs a display.
#pragma once

#include <string>

struct CommandLine {
    bool help = false;
    bool version = false;
    std::string directory; // --dir: the program directory instead of the executable's
    int zoom = 0;          // --zoom: device pixels per screen pixel; 0 fits the screen
};

inline constexpr int MaxWindowZoom = 16;

// False, with a one-line reason in *error, for an unknown argument, a
// missing value or a zoom outside 1 to MaxWindowZoom. Both "--dir DIR" and
// "--dir=DIR" are read; after --help or --version nothing else is looked at.
bool ParseCommandLine(int argc, char** argv, CommandLine* commandLine, std::string* error);

// The text of --help: options, keys and where the program keeps its files.
const char* CommandLineUsage();
