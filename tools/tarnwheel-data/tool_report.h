// What a subcommand tells the pilot: one summary line per file, the list of
// what it changed or dropped, and whether it did its job.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct ToolReport {
    bool ok = true;
    std::vector<std::string> summaries; // one per file read or written
    std::vector<std::string> changes;   // what was changed, dropped or found
    std::string error;                  // why the job could not be done
};

// Summaries, then the changes indented below them, then the error.
void PrintReport(const ToolReport& report, std::FILE* out, std::FILE* err);
