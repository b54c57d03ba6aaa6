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
// put before the report's changes and the encoding into its summaries.
bool FinishImportInput(const InputLines& lines, ToolReport* report);

// The same for one of several files read in turn: the lines skipped are
// added after the earlier files' changes, each with the file's name.
bool FinishNamedImportInput(const std::string& input, const InputLines& lines, ToolReport* report);

// One of OurAirports' tables beside the import, opened through the same
// layer to be read line by line. False, the report refused, when the file
// is refused as Open refuses.
bool OpenTableInput(const std::string& path, InputLines* lines, ToolReport* report);
