// The program directory's own files, which no export may write over.
#pragma once

#include "tool_report.h"

#include <string>

// Whether writing path would replace one of the program directory's own
// files (its data files, backups, recordings, import state, links and
// ports): a name of its own in it, or the same file under another name.
bool IsOwnFile(const std::string& directory, const std::string& path);

// The one line that refuses such an output.
std::string OwnFileRefusal(const std::string& path);

// True, the report refused with that line, when writing path would replace
// one of the directory's own files.
bool RefuseOwnFile(const std::string& directory, const std::string& path, ToolReport* report);
