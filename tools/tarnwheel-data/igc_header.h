// The pilot and glider an IGC file names in its header (HFPLT, HFGTY,
// HFGID), from the options of export or from pilot.txt in the program
// directory, one "key = value" line each:
//
//     # the pilot and glider of the IGC files tarnwheel-data export writes
//     pilot = Jane Doe
//     glider-type = ASK 21
//     glider-id = HB-1234
//
// A value may not hold a line break or other control character, nor the
// characters the IGC format reserves ($ * ! \ ^ ~), as it would change the
// file's records.
#pragma once

#include <string>

inline constexpr const char* IgcHeaderFileName = "pilot.txt";
inline constexpr std::size_t MaxIgcHeaderValue = 80; // bytes

struct IgcHeader {
    std::string pilot;
    std::string gliderType;
    std::string gliderId; // the registration
};

// False, with why in *error, for a value the header cannot hold.
bool IsIgcHeaderValue(const std::string& value, std::string* error);

// The values of pilot.txt in the directory into *header, those not given
// there left as they are. A missing file is no error; a line that is not
// one of the three keys, or a value that cannot be held, is one (with the
// file and line in *error).
bool ReadIgcHeaderFile(const std::string& directory, IgcHeader* header, std::string* error);

// given's values where set, else file's.
IgcHeader MergedIgcHeader(const IgcHeader& given, const IgcHeader& file);
