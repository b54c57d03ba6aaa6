// init: a new program directory, laid out as the program lays out its own,
// with a link to the program that sits beside this tool.
#pragma once

#include "tool_report.h"

#include <string>

// The program beside the running tool (from /proc/self/exe): its
// directory's "tarnwheel".
std::string ProgramBesideTool();

// How to call the companion programs in the next steps: as the tool itself
// was called (argument: its argv[0]). Called by a path, the programs beside
// it by the same path (a build tree is not on PATH); called by name, by name.
struct ToolCommands {
    std::string data; // tarnwheel-data
    std::string gps;  // tarnwheel-gps
};
ToolCommands CommandsAsCalled(const char* argument);

// A word the shell reads back as the text: the text itself when it holds
// only characters the shell leaves alone, else in single quotes.
std::string ShellWord(const std::string& text);

// Lays out directory with port.txt, waypoints.txt, zones.txt and the link
// tarnwheel -> program. Refuses, writing nothing, when any of them exists
// already. The next steps, naming the programs as commands says, are in
// report.changes.
ToolReport InitDirectory(const std::string& directory, const std::string& program,
                         const ToolCommands& commands);
