// Comma-separated tables with a header line, as OurAirports publishes them:
// the header names the columns, strings stand in double quotes (a comma
// inside them is text, "" is one quote), and any field may be empty. Read
// one line at a time through the input layer, so a table of any size is
// never held: only the asked columns of the record at hand are.
#pragma once

#include "geodesy.h"
#include "input_lines.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The most of a field kept, in bytes: OurAirports' idents, types and
// numbers are far shorter; a longer field is cut at a character's start.
inline constexpr std::size_t MaxCsvFieldBytes = 64;

struct CsvRecord {
    int line;                        // in the file, from 1
    std::vector<std::string> fields; // the asked columns in the asked order; "" when empty
};

// Reads the header from the first line that is not blank and calls visit
// for every later record that is not blank, until visit returns false or
// the lines end (or stop: see InputLines::Stop). False, with the columns
// the header lacks named in *error, when it lacks any of the asked ones.
bool ReadCsvTable(InputLines& lines, const std::vector<std::string>& columns,
                  const std::function<bool(const CsvRecord&)>& visit, std::string* error);

// The same over lines held in memory.
bool ReadCsvTable(const std::vector<std::string>& lines, const std::vector<std::string>& columns,
                  const std::function<void(const CsvRecord&)>& visit, std::string* error);

// A field as a decimal number: false when empty or not wholly a number.
bool CsvNumber(const std::string& field, double* value);

// A position from its latitude and longitude fields in degrees: false when
// either is no number or it lies off the globe.
bool CsvPosition(const std::string& latitude, const std::string& longitude, GeoPoint* point);
