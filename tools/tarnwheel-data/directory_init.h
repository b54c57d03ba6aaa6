// init: a new program directory, laid out as the program lays out its own,
// with a link to the program that sits beside this tool.
#pragma once

#include "tool_report.h"

#include <string>

// The program beside the running tool (from /proc/self/exe): its
// directory's "tarnwheel".
std::string ProgramBesideTool();

// Lays out directory with port.txt, waypoints.txt, zones.txt and the link
// tarnwheel -> program. Refuses, writing nothing, when any of them exists
// already. The next steps are in report.changes.
ToolReport InitDirectory(const std::string& directory, const std::string& program);
