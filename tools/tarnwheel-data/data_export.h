// export --waypoints and --zones: the waypoints and routes of a program
// directory as GPX, its zones as KML or GeoJSON, as the program loads them.
#pragma once

#include "staged_files.h"
#include "tool_report.h"

#include <string>

// Either path may be empty; the other is written. The files are staged in
// *files: the run that holds them commits them.
ToolReport ExportDirectoryData(const std::string& directory, const std::string& waypointsPath,
                               const std::string& zonesPath, StagedFiles* files);
