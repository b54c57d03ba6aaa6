#include "tool_report.h"

#include "input_quote.h"

int ExitStatusOf(const ToolReport& report) {
    if (report.ok) {
        return 0;
    }
    return report.refused ? 2 : 1;
}

void PrintReport(const ToolReport& report, std::FILE* out, std::FILE* err) {
    if (report.refused) {
        // What the input is, and nothing read from it.
        std::fprintf(err, "tarnwheel-data: %s\n", PrintableLine(report.error).c_str());
        return;
    }
    for (const std::string& line : report.summaries) {
        std::fprintf(out, "%s\n", PrintableLine(line).c_str());
    }
    for (const std::string& line : LimitedMessages(report.changes)) {
        std::fprintf(out, "  %s\n", PrintableLine(line).c_str());
    }
    if (!report.error.empty()) {
        std::fprintf(err, "tarnwheel-data: %s\n", PrintableLine(report.error).c_str());
    }
}
