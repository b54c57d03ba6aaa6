// The file an importer reads, through the tools' input layer.
#pragma once

#include "input_lines.h"
#include "tool_report.h"

#include <string>

// Opens the file to import (see InputLines::Open) and points the system's
// loaders at the program directory it is imported into. False, with
// report->error set (and report->refused when the input is not what the
// command reads), when either cannot be used.
bool OpenImportInput(const std::string& input, const std::string& whatItReads,
                     const std::string& directory, InputLines* lines, ToolReport* report);

// After the reading: false, the report refused, when the input turned out
// binary or could not be read to its end; otherwise the lines skipped are
// added to the report's warnings, each after prefix (the file's name and a
// space when several files are read, or nothing), and the encoding to its
// summaries.
bool FinishImportInput(const std::string& prefix, const InputLines& lines, ToolReport* report);

// One of OurAirports' tables beside the import, opened through the same
// layer to be read line by line. False, the report refused, when the file
// is refused as Open refuses.
bool OpenTableInput(const std::string& path, InputLines* lines, ToolReport* report);
