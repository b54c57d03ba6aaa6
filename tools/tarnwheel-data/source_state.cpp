#include "source_state.h"

#include "program_files.h"
#include "text_fields.h"

#include <map>
#include <set>

namespace {

// Header lines of files written before the state file existed:
// "# Waypoints imported by tarnwheel-data import-cup from PATH".
constexpr const char* OldHeaderMark = " imported by tarnwheel-data ";

bool IsToolComment(const std::string& line) {
    return line.rfind(ToolCommentMark, 0) == 0 ||
           (line.rfind("# ", 0) == 0 && line.find(OldHeaderMark) != std::string::npos);
}

bool IsDataLine(const std::string& line) {
    return !line.empty() && line[0] != '#' && line.find_first_not_of(" \t\r") != std::string::npos;
}

} // namespace

std::string SourceNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadSourceState(const std::string& directory, SourceState* state, std::string* error) {
    state->records.clear();
    const std::string path = JoinPath(directory, SourceStateFile);
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        return true;
    }
    int number = 0;
    for (const std::string& line : LinesOf(text)) {
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Tab-separated: a word, then two fields.
        const std::size_t first = line.find('\t');
        const std::size_t second =
            first == std::string::npos ? std::string::npos : line.find('\t', first + 1);
        const std::string word = line.substr(0, first);
        const bool fields = second != std::string::npos;
        const std::string one = fields ? line.substr(first + 1, second - first - 1) : "";
        const std::string two = fields ? line.substr(second + 1) : "";
        if (fields && word == "source") {
            state->records.push_back(SourceRecord{one, two, {}, {}});
        } else if (fields && word == "wrote" && !state->records.empty()) {
            state->records.back().wrote.push_back(SourceEntry{one, two});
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

std::string SourceStateText(const SourceState& state) {
    std::string text = "# What each tarnwheel-data import wrote into the data files, so that\n"
                       "# importing a source again replaces only that. Kept by the tool.\n";
    for (const SourceRecord& record : state.records) {
        text += "source\t" + record.dataFile + "\t" + record.source + "\n";
        for (const SourceEntry& entry : record.wrote) {
            text += "wrote\t" + entry.id + "\t" + entry.line + "\n";
        }
        for (const SourceEntry& entry : record.held) {
            text += "held\t" + entry.id + "\t" + entry.line + "\n";
        }
    }
    return text;
}

SourceRecord* RecordOf(SourceState* state, const std::string& dataFile, const std::string& source) {
    for (SourceRecord& record : state->records) {
        if (record.dataFile == dataFile && record.source == source) {
            return &record;
        }
    }
    state->records.push_back(SourceRecord{dataFile, source, {}, {}});
    return &state->records.back();
}

std::string LineName(const std::string& line) {
    const std::size_t begin = line.find_first_not_of(' ');
    if (begin == std::string::npos) {
        return "";
    }
    const std::size_t end = line.find_first_of(" \t\r", begin);
    return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

DataFileParts SplitDataFile(const std::string& text, const SourceState& state,
                            const std::string& dataFile, const std::string& source) {
    DataFileParts parts;
    // Which source wrote each line standing unchanged.
    std::map<std::string, std::pair<int, std::string>> writer;
    bool known = false;
    int own = -1;
    for (std::size_t r = 0; r < state.records.size(); ++r) {
        const SourceRecord& record = state.records[r];
        if (record.dataFile != dataFile) {
            continue;
        }
        known = true;
        if (record.source == source) {
            own = static_cast<int>(r);
        }
        for (const SourceEntry& entry : record.wrote) {
            writer.emplace(entry.line, std::make_pair(static_cast<int>(r), entry.id));
        }
    }
    const std::vector<std::string> lines = LinesOf(WithoutByteOrderMark(text));
    // A file written before the state file: its lines are the source's when
    // its header names this source.
    bool oldOwnFile = false;
    if (!known && !lines.empty() && lines[0].find(OldHeaderMark) != std::string::npos) {
        oldOwnFile = SourceNameOf(lines[0].substr(lines[0].rfind(' ') + 1)) == source;
    }
    std::set<std::string> standing;   // own lines still unchanged
    std::set<std::string> pilotNames; // names of the pilot's data lines
    for (std::string line : lines) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (IsToolComment(line)) {
            continue;
        }
        const auto found = writer.find(line);
        if (found != writer.end() && found->second.first == own) {
            standing.insert(line);
        } else if (found != writer.end()) {
            parts.imported.push_back(StandingLine{line, found->second.first, found->second.second});
        } else if (oldOwnFile && IsDataLine(line)) {
            continue;
        } else {
            parts.pilotLines.push_back(line);
            if (IsDataLine(line)) {
                pilotNames.insert(LineName(line));
            }
        }
    }
    if (own < 0) {
        return parts;
    }
    const SourceRecord& record = state.records[static_cast<std::size_t>(own)];
    std::vector<SourceEntry> held = record.held;
    for (const SourceEntry& entry : record.wrote) {
        if (standing.count(entry.line) == 0) {
            held.push_back(SourceEntry{entry.id, LineName(entry.line)});
        }
    }
    for (const SourceEntry& entry : held) {
        parts.held.push_back(entry);
        parts.notes.push_back(pilotNames.count(entry.line) != 0
                                  ? "kept your edit of " + entry.line
                                  : "left out " + entry.line + ", which you deleted");
    }
    return parts;
}
