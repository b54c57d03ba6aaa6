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
    bool refused = false;               // the input is not what the command reads
};

// The exit status: 0 done, 1 the job could not be done, 2 the input is not
// what the command reads.
int ExitStatusOf(const ToolReport& report);

// Summaries, then the changes indented below them (at most 20 of one
// kind), then the error; every line made safe to print.
void PrintReport(const ToolReport& report, std::FILE* out, std::FILE* err);
