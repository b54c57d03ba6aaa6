// map: a PNG picture of what the program will know of a program directory
// (see map_image.h), fitted to all of it or centred on one route.
#pragma once

#include "tool_report.h"

#include <string>

inline constexpr int DefaultMapSize = 1600;

struct MapOptions {
    std::string directory;
    std::string pngPath;
    std::string route;         // a B*.txt of the directory to centre on, or ""
    int size = DefaultMapSize; // pixels of the longer side
};

ToolReport MapDirectory(const MapOptions& options);
