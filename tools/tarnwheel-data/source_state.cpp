/*
 * Tells the lines that imports wrote into a data file from the pilot's own, by comparing the file
 * with a recorded state. ReadSourceState loads that state, SplitDataFile sorts the file's lines by
 * it, KeepOtherSources brings the records of the sources not being imported up to date, and
 * SourceStateText turns the state back into text. Between the split and KeepOtherSources a record
 * is known by its index, so records may be appended in between but not removed or reordered.
 */
#include "source_state.h"

#include "program_files.h"
#include "text_fields.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Header lines of files written before the state file existed:
// "# Waypoints imported by tarnwheel-data import-cup from PATH".
constexpr const char* OldHeaderMark = " imported by tarnwheel-data ";

// Both forms are tested from the start of the line. The marks of single notes differ from
// ToolCommentMark after the tool's name, so notes do not match it.
bool IsToolComment(const std::string& line) {
    return line.rfind(ToolCommentMark, 0) == 0 ||
           (line.rfind("# ", 0) == 0 && line.find(OldHeaderMark) != std::string::npos);
}

} // namespace

// Drops the directory, so "a/club.cup" and "b/club.cup" are the same source, "club.cup".
// Separators inside the name become spaces, or the state could not be read back.
std::string SourceNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The state file's fields end at a tab, its lines at a line feed.
    for (char& c : name) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return name;
}

bool ReadSourceState(const std::string& directory, SourceState* state, std::string* error,
                     bool* unreadable) {
    // Cleared before anything can fail: after an error the state holds just the records read up to
    // there, not the caller's earlier ones.
    state->records.clear();
    const std::string path = JoinPath(directory, SourceStateFile);
    std::string text;
    const bool read = ReadFileIfPresent(path, &text, error);
    if (unreadable != nullptr) {
        *unreadable = !read;
    }
    if (!read) {
        return false;
    }
    int number = 0;
    for (const std::string& line : LinesOf(text)) {
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Tab-separated: a word, then two fields.
        const std::size_t first = line.find('\t');
        // Only the first two tabs split the line here; whatever follows the second stays together
        // in the last field.
        const std::size_t second =
            first == std::string::npos ? std::string::npos : line.find('\t', first + 1);
        const std::string word = line.substr(0, first);
        const bool fields = second != std::string::npos;
        const std::string one = fields ? line.substr(first + 1, second - first - 1) : "";
        const std::string two = fields ? line.substr(second + 1) : "";
        if (fields && word == "source") {
            // Opens a record; the wrote and held lines that follow belong to it until the next
            // source line. Either of them before the first source line is an error.
            state->records.push_back(SourceRecord{one, two, {}, {}});
        } else if (fields && word == "wrote" && !state->records.empty()) {
            // The line, then the runway ends it was written without.
            const std::size_t third = two.find('\t');
            // For "wrote, 7, LAKE 47.1 8.2, 47.1 8.2 47.2 8.3" with tabs for the commas, the id is
            // 7, the line "LAKE 47.1 8.2" and the rest the runway ends. Without a third tab the
            // runway is empty.
            state->records.back().wrote.push_back(
                SourceEntry{one, two.substr(0, third),
                            third == std::string::npos ? "" : two.substr(third + 1)});
        } else if (fields && word == "held" && !state->records.empty()) {
            state->records.back().held.push_back(SourceEntry{one, two});
        } else {
            *error = path + " line " + std::to_string(number) +
                     ": not a line of the import state (source, wrote or held); remove the "
                     "file to start afresh, every line then counts as your own";
            return false;
        }
    }
    return true;
}

// Must stay the inverse of ReadSourceState: the source line comes before its entries, the heading
// starts with "#" so that reading skips it, and the runway field is written only when there is
// one.
std::string SourceStateText(const SourceState& state) {
    std::string text = "# What each tarnwheel-data import wrote into the data files, so that\n"
                       "# importing a source again replaces only that. Kept by the tool.\n";
    for (const SourceRecord& record : state.records) {
        text += "source\t" + record.dataFile + "\t" + record.source + "\n";
        for (const SourceEntry& entry : record.wrote) {
            text += "wrote\t" + entry.id + "\t" + entry.line +
                    (entry.runway.empty() ? "" : "\t" + entry.runway) + "\n";
        }
        for (const SourceEntry& entry : record.held) {
            text += "held\t" + entry.id + "\t" + entry.line + "\n";
        }
    }
    return text;
}

// The pointer leads into state->records, so a later call that appends a record may leave it
// dangling.
SourceRecord* RecordOf(SourceState* state, const std::string& dataFile, const std::string& source) {
    for (SourceRecord& record : state->records) {
        if (record.dataFile == dataFile && record.source == source) {
            return &record;
        }
    }
    state->records.push_back(SourceRecord{dataFile, source, {}, {}});
    return &state->records.back();
}

// Skips leading spaces and ends at a space, tab or carriage return: "  LAKE 47.1 8.2" gives
// "LAKE". A blank line gives an empty name.
std::string LineName(const std::string& line) {
    const std::size_t begin = line.find_first_not_of(' ');
    if (begin == std::string::npos) {
        return "";
    }
    const std::size_t end = line.find_first_of(" \t\r", begin);
    return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Lines are matched by their whole text, so changing a single character makes a line the pilot's.
// A recorded line of an importing source that is not found again is then held as edited or
// deleted.
DataFileParts SplitDataFile(const std::string& text, const SourceState& state,
                            const std::string& dataFile, const std::vector<std::string>& sources) {
    DataFileParts parts;
    const auto importing = [&](const std::string& source) {
        return std::find(sources.begin(), sources.end(), source) != sources.end();
    };
    // Which source wrote each line standing unchanged.
    std::map<std::string, std::pair<int, const SourceEntry*>> writer;
    bool known = false;
    for (std::size_t r = 0; r < state.records.size(); ++r) {
        const SourceRecord& record = state.records[r];
        if (record.dataFile != dataFile) {
            continue;
        }
        known = true;
        for (const SourceEntry& entry : record.wrote) {
            // The entry pointers lead into state, which must stay unchanged while writer is in
            // use.
            writer.emplace(entry.line, std::make_pair(static_cast<int>(r), &entry));
        }
    }
    const std::vector<std::string> lines = LinesOf(WithoutByteOrderMark(text));
    // A file written before the state file is the import's whole when its
    // header names a source being imported.
    if (!known && !lines.empty() && lines[0].find(OldHeaderMark) != std::string::npos) {
        const std::size_t from = lines[0].find(" from ");
        std::string named = from == std::string::npos ? "" : lines[0].substr(from + 6);
        // Goes through the names separated by ", ": "a/club.cup, b/ridge.cup" is tried as
        // "club.cup", then "ridge.cup". One match returns empty parts, so nothing of the old file
        // is kept or held.
        while (!named.empty()) {
            const std::size_t comma = named.find(", ");
            if (importing(SourceNameOf(named.substr(0, comma)))) {
                return parts;
            }
            named = comma == std::string::npos ? "" : named.substr(comma + 2);
        }
    }
    std::set<std::string> standing;   // (record, line) of the importing sources, unchanged
    std::set<std::string> pilotNames; // names of the pilot's data lines
    std::vector<std::string> notes;   // the tool's notes above the line that follows
    for (std::string line : lines) {
        // Recorded lines have no carriage return, so a file saved with CRLF ends would otherwise
        // match none of them.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind(ToolNoteMark, 0) == 0) {
            notes.push_back(line);
            continue;
        }
        if (IsToolComment(line)) {
            continue;
        }
        const auto found = writer.find(line);
        const bool own =
            found != writer.end() &&
            importing(state.records[static_cast<std::size_t>(found->second.first)].source);
        if (own) {
            // The record's index is part of the key because two sources may have written the same
            // text; a line feed cannot occur inside a line, so the two parts stay distinct.
            standing.insert(std::to_string(found->second.first) + "\n" + line);
        } else if (found != writer.end()) {
            parts.imported.push_back(StandingLine{line, found->second.first,
                                                  found->second.second->id, notes,
                                                  found->second.second->runway});
        } else {
            parts.pilotLines.push_back(line);
            if (IsDataLine(line)) {
                pilotNames.insert(LineName(line));
            }
        }
        // Notes pass only to a line another source wrote. Above a replaced or pilot's line they
        // are dropped here, so they cannot drift to a later entry.
        notes.clear();
    }
    for (std::size_t r = 0; r < state.records.size(); ++r) {
        const SourceRecord& record = state.records[r];
        if (record.dataFile != dataFile || !importing(record.source)) {
            continue;
        }
        std::vector<SourceEntry>& held = parts.held[record.source];
        held = record.held;
        for (const SourceEntry& entry : record.wrote) {
            if (standing.count(std::to_string(r) + "\n" + entry.line) == 0) {
                // Keeps the name in place of the full line. If "LAKE 47.1 8.2" was recorded and
                // the file has "LAKE 47.1 8.3", LAKE is held and reported below as an edit; with
                // no pilot line named LAKE it is reported as deleted.
                held.push_back(SourceEntry{entry.id, LineName(entry.line)});
            }
        }
        for (const SourceEntry& entry : held) {
            parts.notes.push_back(pilotNames.count(entry.line) != 0
                                      ? "kept your edit of " + entry.line
                                      : "left out " + entry.line + ", which you deleted");
        }
    }
    return parts;
}

const std::vector<SourceEntry>& HeldOf(const DataFileParts& parts, const std::string& source) {
    // Static, so that the reference returned for a source without held entries outlives the call.
    // Otherwise it leads into parts and lasts as long as that does.
    static const std::vector<SourceEntry> none;
    const auto found = parts.held.find(source);
    return found == parts.held.end() ? none : found->second;
}

// The parts must come from SplitDataFile on this same state, since their record numbers are looked
// up in it.
void KeepOtherSources(SourceState* state, const std::string& dataFile,
                      const std::vector<std::string>& importing, const DataFileParts& parts,
                      const std::map<std::pair<int, std::string>, SourceEntry>& written) {
    std::set<std::pair<int, std::string>> standing;
    for (const StandingLine& line : parts.imported) {
        standing.insert({line.record, line.id});
    }
    for (std::size_t r = 0; r < state->records.size(); ++r) {
        SourceRecord& record = state->records[r];
        if (record.dataFile != dataFile ||
            std::find(importing.begin(), importing.end(), record.source) != importing.end()) {
            continue;
        }
        std::vector<SourceEntry> now;
        for (const SourceEntry& entry : record.wrote) {
            const std::pair<int, std::string> key{static_cast<int>(r), entry.id};
            const auto line = written.find(key);
            if (line != written.end()) {
                now.push_back(line->second);
            } else if (standing.count(key) == 0) {
                // Neither written nor standing means the pilot changed or deleted the line, so the
                // old entry stays for that source's next import to notice. An entry that stood but
                // was not written falls through and is forgotten.
                now.push_back(entry);
            }
        }
        record.wrote = now;
    }
}

bool IsEntryLine(const std::string& line, bool leadingSpacesAllowed) {
    if (line.size() < 3 || line[0] == '#') {
        return false;
    }
    // Without leading spaces allowed the name must start at the first character, so " LAKE" is
    // refused; with them it is found at position 1. A tab before the name is refused either way.
    const std::size_t name = leadingSpacesAllowed ? line.find_first_not_of(' ') : 0;
    return name != std::string::npos && line[name] != '\t' && line[name] != ' ';
}
