// What each import wrote, so that importing a source again replaces only
// that: the state file sources.txt beside the data files records, for each
// data file and source (known by its file name), the lines its last import
// wrote and the entries the pilot has since edited or deleted. Lines of a
// data file that no source wrote are the pilot's own.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* SourceStateFile = "sources.txt";

struct SourceEntry {
    std::string id;   // the entry as its source knows it, unique in the source
    std::string line; // the line written, without its line feed
    // An airfield written without its runway (no slot was free): its ends,
    // "LAT1 LON1 LAT2 LON2", so that a later import can give it one.
    std::string runway = {};
};

struct SourceRecord {
    std::string dataFile;           // "waypoints.txt" or "zones.txt"
    std::string source;             // the source's file name, without its directory
    std::vector<SourceEntry> wrote; // by its last import, still standing
    std::vector<SourceEntry> held;  // the pilot edited or deleted these (line: the name): not
                                    // written again
};

struct SourceState {
    std::vector<SourceRecord> records;
};

// The file name of a path, by which a source is known.
std::string SourceNameOf(const std::string& path);

// Reads directory/sources.txt; a missing file is an empty state. False, with
// the reason in *error, when it cannot be read as one; *unreadable (when
// given) then tells whether the file could not be read at all (a directory
// in its place) rather than holding a line that is not the state's.
bool ReadSourceState(const std::string& directory, SourceState* state, std::string* error,
                     bool* unreadable = nullptr);
std::string SourceStateText(const SourceState& state);

// The record of a source for a data file, added when there is none.
SourceRecord* RecordOf(SourceState* state, const std::string& dataFile, const std::string& source);

// The first field of a data line: its name.
std::string LineName(const std::string& line);

// Comment lines the tool writes at the top of a data file begin so.
inline constexpr const char* ToolCommentMark = "# tarnwheel-data: ";
// A comment the tool writes above one entry begins so: it stays with the
// entry while the entry stands, and goes with it.
inline constexpr const char* ToolNoteMark = "# tarnwheel-data | ";

// A data file's lines as the sources left them.
struct StandingLine {
    std::string text;
    int record; // into SourceState.records
    std::string id;
    std::vector<std::string> notes; // the tool's notes just above it
    std::string runway;             // see SourceEntry
};
struct DataFileParts {
    std::vector<std::string> pilotLines; // the pilot's lines and comments, in order
    std::vector<StandingLine> imported;  // what other sources wrote, unchanged, in order
    // Of each importing source: what not to write again.
    std::map<std::string, std::vector<SourceEntry>> held;
    std::vector<std::string> notes; // the pilot's edits and deletions kept
};

// Splits the text of a data file for an import of sources: their own lines
// of the last import go (to be replaced), lines the pilot changed or deleted
// since are held, everything else stays.
DataFileParts SplitDataFile(const std::string& text, const SourceState& state,
                            const std::string& dataFile, const std::vector<std::string>& sources);

// What the source's last import wrote and the pilot has changed or deleted.
const std::vector<SourceEntry>& HeldOf(const DataFileParts& parts, const std::string& source);

// The records of other sources than the importing ones after an import:
// each standing line as now written (written: by record and id, the line),
// those not written gone (the room was needed), and the lines the pilot
// changed still recorded, so that their next import knows them.
void KeepOtherSources(SourceState* state, const std::string& dataFile,
                      const std::vector<std::string>& importing, const DataFileParts& parts,
                      const std::map<std::pair<int, std::string>, SourceEntry>& written);

// Whether the program's loader takes a line of waypoints.txt or zones.txt
// as an entry: not a comment, at least 3 characters, a name at its start.
bool IsEntryLine(const std::string& line, bool leadingSpacesAllowed);
