#include "csv_table.h"

#include "cup_reader.h"
#include "text_fields.h"

#include <cmath>
#include <cstdlib>

bool ReadCsvTable(const std::vector<std::string>& lines, const std::vector<std::string>& columns,
                  const std::function<void(const CsvRecord&)>& visit, std::string* error) {
    std::vector<int> at(columns.size(), -1);
    bool headerRead = false;
    CsvRecord record{0, std::vector<std::string>(columns.size())};
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::string line = index == 0 ? WithoutByteOrderMark(lines[index]) : lines[index];
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        // The quoting is that of CUP files, whose fields are split alike.
        const std::vector<std::string> fields = SplitCupFields(line);
        if (!headerRead) {
            headerRead = true;
            std::string missing;
            for (std::size_t k = 0; k < columns.size(); ++k) {
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    if (Trimmed(fields[i]) == columns[k]) {
                        at[k] = static_cast<int>(i);
                    }
                }
                if (at[k] < 0) {
                    missing += (missing.empty() ? "" : ", ") + columns[k];
                }
            }
            if (!missing.empty()) {
                *error = "no column " + missing + " in the header";
                return false;
            }
            continue;
        }
        record.line = static_cast<int>(index) + 1;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const auto column = static_cast<std::size_t>(at[k]);
            record.fields[k] = column < fields.size() ? Trimmed(fields[column]) : std::string();
        }
        visit(record);
    }
    if (!headerRead) {
        *error = "no header line";
        return false;
    }
    return true;
}

bool CsvNumber(const std::string& field, double* value) {
    if (field.empty()) {
        return false;
    }
    char* end = nullptr;
    *value = std::strtod(field.c_str(), &end);
    return end == field.c_str() + field.size() && std::isfinite(*value);
}
