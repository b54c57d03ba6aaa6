/*
 * Checks, reads and merges the pilot and glider values. The file is taken line by line; each value
 * passes the same check that is open to other callers, and then goes into the field its key
 * selects. Reading stops at the first bad line, so the values of the lines before it are already
 * in the header by then.
 */
#include "igc_header.h"

#include "program_files.h"
#include "text_fields.h"

#include <sys/stat.h>

bool IsIgcHeaderValue(const std::string& value, std::string* error) {
    if (value.size() > MaxIgcHeaderValue) {
        *error = "longer than " + std::to_string(MaxIgcHeaderValue) + " bytes";
        return false;
    }
    for (const char c : value) {
        // Compared as unsigned, so that the bytes of UTF-8 letters, 0x80 and up, are not taken for
        // control characters where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            *error = "holds a line break or other control character";
            return false;
        }
        if (std::string("$*!\\^~").find(c) != std::string::npos) {
            *error = std::string("holds ") + c + ", which the IGC format reserves";
            return false;
        }
    }
    return true;
}

bool ReadIgcHeaderFile(const std::string& directory, IgcHeader* header, std::string* error) {
    const std::string path = JoinPath(directory, IgcHeaderFileName);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return true;
    }
    std::string raw;
    // A directory or device of that name is an error, unlike a file that is not there.
    if (!S_ISREG(info.st_mode) || !ReadWholeFile(path, &raw)) {
        *error = "cannot read " + path;
        return false;
    }
    int number = 0;
    for (const std::string& line : LinesOf(WithoutByteOrderMark(AsUtf8(raw)))) {
        // Counted before blank lines and # comments are skipped, so the number matches the line in
        // an editor.
        ++number;
        const std::string text = Trimmed(line);
        if (text.empty() || text[0] == '#') {
            continue;
        }
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const std::size_t equals = text.find('=');
        // Without an equals sign this takes the whole line; the test below refuses it before
        // equals + 1 is used.
        const std::string key = Trimmed(text.substr(0, equals));
        std::string* value = key == "pilot"         ? &header->pilot
                             : key == "glider-type" ? &header->gliderType
                             : key == "glider-id"   ? &header->gliderId
                                                    : nullptr;
        if (equals == std::string::npos || value == nullptr) {
            *error = where + "not one of pilot = NAME, glider-type = TYPE, glider-id = REG";
            return false;
        }
        std::string why;
        // Only the first equals sign divides the line, so a value may hold others. An empty value
        // is accepted and clears the field.
        const std::string given = Trimmed(text.substr(equals + 1));
        if (!IsIgcHeaderValue(given, &why)) {
            *error = where + key + " " + why;
            return false;
        }
        *value = given;
    }
    return true;
}

IgcHeader MergedIgcHeader(const IgcHeader& given, const IgcHeader& file) {
    // Chosen field by field: a given pilot can stand beside a glider type from the file.
    return IgcHeader{given.pilot.empty() ? file.pilot : given.pilot,
                     given.gliderType.empty() ? file.gliderType : given.gliderType,
                     given.gliderId.empty() ? file.gliderId : given.gliderId};
}
