/*
 * Brackets an import: the input is opened before the program directory is set, and after the
 * reading the outcome is moved into the report. A failure of the input marks the report refused,
 * while a directory that cannot be used only makes it not ok.
 */
#include "import_input.h"

#include "program_files.h"

bool OpenImportInput(const std::string& input, const std::string& whatItReads,
                     const std::string& directory, InputLines* lines, ToolReport* report) {
    if (!lines->Open(input, whatItReads, InputContent::Text, &report->error)) {
        report->ok = false;
        report->refused = true;
        return false;
    }
    if (!UseProgramDirectory(directory, &report->error)) {
        report->ok = false;
        return false;
    }
    return true;
}

bool FinishImportInput(const std::string& prefix, const InputLines& lines, ToolReport* report) {
    // Tested once the lines have been read, since a failure can turn up midway; no warnings or
    // summaries are added then.
    if (lines.Failed()) {
        report->ok = false;
        report->refused = true;
        report->error = lines.Error();
        return false;
    }
    for (const std::string& problem : lines.Problems()) {
        report->warnings.push_back(prefix + problem);
    }
    if (!lines.EncodingSummary().empty()) {
        report->summaries.push_back(lines.EncodingSummary());
    }
    return true;
}

bool OpenTableInput(const std::string& path, InputLines* lines, ToolReport* report) {
    if (!lines->Open(path, "a CSV table", InputContent::Text, &report->error)) {
        report->ok = false;
        report->refused = true;
        return false;
    }
    return true;
}
