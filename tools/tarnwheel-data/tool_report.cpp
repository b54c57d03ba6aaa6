/*
 * Turns a finished ToolReport into an exit status and into printed lines. Summaries and changes go
 * to out, warnings and the error to err, and each text taken from the report passes through
 * PrintableLine first.
 */
#include "tool_report.h"

#include "counted.h"
#include "input_quote.h"

int ExitStatusOf(const ToolReport& report) {
    // refused counts only when ok is false: a report with both set still gives 0.
    if (report.ok) {
        return 0;
    }
    return report.refused ? 2 : 1;
}

void PrintReport(const ToolReport& report, ReportDetail detail, std::FILE* out, std::FILE* err) {
    // A refused report ends here, so its summaries, changes and warnings are dropped at every
    // detail level.
    if (report.refused) {
        // What the input is, and nothing read from it.
        std::fprintf(err, "tarnwheel-data: %s\n", PrintableLine(report.error).c_str());
        return;
    }
    if (detail != ReportDetail::Quiet) {
        for (const std::string& line : report.summaries) {
            std::fprintf(out, "%s\n", PrintableLine(line).c_str());
        }
        if (report.spaceRenames > 0) {
            std::fprintf(out, "%s spaces made _\n",
                         Counted(static_cast<std::size_t>(report.spaceRenames), "name had its",
                                 "names had their")
                             .c_str());
        }
    }
    if (detail == ReportDetail::Verbose) {
        for (const std::string& line : LimitedMessages(report.changes)) {
            std::fprintf(out, "  %s\n", PrintableLine(line).c_str());
        }
    } else if (detail == ReportDetail::Summary && !report.changes.empty()) {
        std::fprintf(out, "%s (--verbose lists them)\n",
                     Counted(report.changes.size(), "more detail").c_str());
    }
    // This stands outside the detail tests, so Quiet prints it too.
    for (const std::string& line : LimitedMessages(report.warnings)) {
        std::fprintf(err, "tarnwheel-data: warning: %s\n", PrintableLine(line).c_str());
    }
    if (!report.error.empty()) {
        std::fprintf(err, "tarnwheel-data: %s\n", PrintableLine(report.error).c_str());
    }
}
