#include "tool_report.h"

void PrintReport(const ToolReport& report, std::FILE* out, std::FILE* err) {
    for (const std::string& line : report.summaries) {
        std::fprintf(out, "%s\n", line.c_str());
    }
    for (const std::string& line : report.changes) {
        std::fprintf(out, "  %s\n", line.c_str());
    }
    if (!report.error.empty()) {
        std::fprintf(err, "tarnwheel-data: %s\n", report.error.c_str());
    }
}
