/*
 * Reads a comma-separated table by column name and hands each record to a visitor. The first line
 * that is not blank fills at, which maps every asked column to its place in the file; later lines
 * pass through it and through Kept into the record. The overload for lines in memory joins them
 * into one text and runs the same reader.
 */
#include "csv_table.h"

#include "cup_reader.h"
#include "text_fields.h"

#include <cmath>
#include <cstdlib>

namespace {

// The field trimmed and cut to MaxCsvFieldBytes, never inside a character.
std::string Kept(const std::string& field) {
    return CutAtCharacter(Trimmed(field), MaxCsvFieldBytes);
}

} // namespace

bool ReadCsvTable(InputLines& lines, const std::vector<std::string>& columns,
                  const std::function<bool(const CsvRecord&)>& visit, std::string* error) {
    std::vector<int> at(columns.size(), -1);
    bool headerRead = false;
    // One record serves all rows, so a visitor that wants its fields after the call must copy
    // them.
    CsvRecord record{0, std::vector<std::string>(columns.size())};
    for (std::string line; lines.Next(&line);) {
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
                // Runs on after a match, so of two columns with the same name the last counts.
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
        record.line = lines.LineNumber();
        for (std::size_t k = 0; k < columns.size(); ++k) {
            // Not negative here: a header lacking an asked column has already returned false.
            const auto column = static_cast<std::size_t>(at[k]);
            record.fields[k] = column < fields.size() ? Kept(fields[column]) : std::string();
        }
        if (!visit(record)) {
            break;
        }
    }
    // A failed read returns true even without a header; the caller has to ask the lines about it.
    if (!headerRead && !lines.Failed()) {
        *error = "no header line";
        return false;
    }
    return true;
}

bool ReadCsvTable(const std::vector<std::string>& lines, const std::vector<std::string>& columns,
                  const std::function<void(const CsvRecord&)>& visit, std::string* error) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    InputLines input;
    input.AttachText(text, InputContent::Text);
    return ReadCsvTable(
        input, columns,
        [&](const CsvRecord& record) {
            visit(record);
            return true;
        },
        error);
}

bool CsvNumber(const std::string& field, double* value) {
    return ParseWholeNumber(field, value);
}

// The latitude is stored before the longitude is parsed, so after false *point may be partly
// changed. Exactly 90 and 180 degrees are accepted.
bool CsvPosition(const std::string& latitude, const std::string& longitude, GeoPoint* point) {
    return CsvNumber(latitude, &point->latitude) && CsvNumber(longitude, &point->longitude) &&
           std::fabs(point->latitude) <= 90.0 && std::fabs(point->longitude) <= 180.0;
}
