// What a subcommand tells the pilot: a few summary lines, the warnings that
// must be seen, the details per entry, and whether it did its job.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct ToolReport {
    bool ok = true;
    std::vector<std::string> summaries; // what was read, written and left out
    std::vector<std::string> warnings;  // what the flight may miss: always printed
    std::vector<std::string> changes;   // each entry changed, dropped or found
    int spaceRenames = 0;               // names whose spaces were made _, not listed
    std::string error;                  // why the job could not be done
    bool refused = false;               // the input is not what the command reads
};

// How much of a report is printed: --quiet only warnings and errors,
// --verbose also every change.
enum class ReportDetail { Quiet, Summary, Verbose };

// The exit status: 0 done, 1 the job could not be done, 2 the input is not
// what the command reads.
int ExitStatusOf(const ToolReport& report);

// The summary to out (with the count of changes, or with --verbose the
// changes indented below it, at most 20 of one kind), the warnings and the
// error to err; every line made safe to print.
void PrintReport(const ToolReport& report, ReportDetail detail, std::FILE* out, std::FILE* err);
