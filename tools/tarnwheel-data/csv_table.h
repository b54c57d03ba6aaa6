// Comma-separated tables with a header line, as OurAirports publishes them:
// the header names the columns, strings stand in double quotes (a comma
// inside them is text, "" is one quote), and any field may be empty. Read
// from text lines, one record a line.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CsvRecord {
    int line;                        // in the file, from 1
    std::vector<std::string> fields; // the asked columns in the asked order; "" when empty
};

// Reads the header from the first line that is not blank and calls visit
// for every later record that is not blank. False, with the columns the
// header lacks named in *error, when it lacks any of the asked ones.
bool ReadCsvTable(const std::vector<std::string>& lines, const std::vector<std::string>& columns,
                  const std::function<void(const CsvRecord&)>& visit, std::string* error);

// A field as a decimal number: false when empty or not wholly a number.
bool CsvNumber(const std::string& field, double* value);
