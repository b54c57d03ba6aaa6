// check: reads a program directory's data files as the program will and
// reports, with file and line, whatever would load differently from how it
// reads. Each file is loaded through the system's own loader; a small reader
// of the same line rules walks the file beside it, so that every table entry
// is matched to its line and compared with what the line says to a reader.
#pragma once

#include "tool_report.h"

#include <string>
#include <vector>

struct CheckFinding {
    std::string file; // name in the directory
    int line;         // from 1; 0 for the file as a whole
    std::string message;
};

std::vector<CheckFinding> CheckWaypointFile(const std::string& directory, std::string* summary);
std::vector<CheckFinding> CheckZoneFile(const std::string& directory, std::string* summary);
// Every B*.txt of the directory; needs the waypoint table loaded.
std::vector<CheckFinding> CheckRouteFiles(const std::string& directory,
                                          std::vector<std::string>* summaries);
std::vector<CheckFinding> CheckPortFile(const std::string& directory, std::string* summary);
std::vector<CheckFinding> CheckStatusFile(const std::string& directory, std::string* summary);

// All of the above; report.ok is false when anything was found, and the
// report refused when a file is no text the program reads.
ToolReport CheckDirectory(const std::string& directory);
