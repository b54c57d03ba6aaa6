/*
 * Checks a program directory's data files by loading them with the program's own loaders, reading
 * the same text again, and reporting where the two disagree or where a reader would be misled.
 * CheckDirectory runs the pass: it selects the directory, refuses files that are not readable
 * text, then checks port, waypoints, zones, routes and status in that order. The loaders fill
 * shared global tables, so a check that loads one resets it first, and the route check looks names
 * up in the table that the waypoint check leaves behind. Findings end up as warnings in the
 * report.
 */
#include "directory_check.h"

#include "app/program_directory.h"
#include "counted.h"
#include "flight_choice.h"
#include "gps/serial_link.h"
#include "input_lines.h"
#include "input_quote.h"
#include "navdb/data_line.h"
#include "navdb/route_file.h"
#include "navdb/status_file.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "platform/win_crt.h"
#include "program_files.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>
#include <sys/stat.h>

namespace {

// One line of a data file as the loader reads it: its text up to 399
// characters (line feed included) and whether more followed.
struct FileLine {
    int number;
    std::wstring text; // without the line feed
    bool tooLong;      // the line went on beyond what is read
    // Set on one last entry with empty text, which the checks turn into a single finding before
    // they stop.
    bool cut = false;  // no line: the file goes on beyond what is checked
};

// Lines checked of one file, so memory stays bounded whatever its size; the
// program's tables hold far fewer entries.
constexpr int MaxCheckedLines = 20000;

std::string CutMessage() {
    return "the file goes on beyond " + std::to_string(MaxCheckedLines) +
           " lines: the rest is not checked";
}

// The lines as ReadDataLine hands them to a loader, numbered.
bool ReadLines(const std::string& directory, const wchar_t* name, std::vector<FileLine>* lines) {
    // The path is built from the file name alone; the directory argument plays no part.
    // UseProgramDirectory must therefore have run first, as it does in CheckDirectory. A path that
    // cannot be built and a file that cannot be opened both return false, which the callers report
    // as missing.
    wchar_t path[DataFilePathCapacity];
    if (!BuildDataFilePath(name, path)) {
        return false;
    }
    std::FILE* file = _wfopen(path, L"r");
    if (file == nullptr) {
        return false;
    }
    (void)directory;
    wchar_t piece[DataLineCapacity];
    int number = 0;
    bool continuing = false;
    while (ReadLinePiece(file, piece, DataLineCapacity)) {
        const std::size_t length = std::wcslen(piece);
        const bool ended = length > 0 && piece[length - 1] == L'\n';
        // The limit is tested only where a new line starts, so the pieces of a long last line are
        // still consumed. With 20000 lines read, the next piece adds a marker numbered 20001 and
        // ends the loop.
        if (!continuing && number == MaxCheckedLines) {
            FileLine rest{number + 1, std::wstring(), false};
            rest.cut = true;
            lines->push_back(rest);
            break;
        }
        // Only the first piece of a line is stored. Later pieces of the same line are read and
        // dropped, so line numbers stay those of the file.
        if (!continuing) {
            ++number;
            FileLine line{number, std::wstring(piece, ended ? length - 1 : length), false};
            line.tooLong = !ended && static_cast<int>(length) == DataLineCapacity - 1;
            lines->push_back(line);
        }
        // A full piece without a line feed may be a line that just fills the buffer. One character
        // is read ahead: a line feed or the end of the file is consumed and the next piece starts
        // a new line, while anything else is put back so that the next piece begins with it.
        continuing = !ended && static_cast<int>(length) == DataLineCapacity - 1;
        if (continuing) {
            // Look whether anything but the line feed follows.
            const std::wint_t next = std::fgetwc(file);
            if (next == L'\n' || next == WEOF) {
                lines->back().tooLong = false;
                continuing = false;
            } else {
                std::ungetwc(next, file);
            }
        }
    }
    std::fclose(file);
    return true;
}

bool IsSeparator(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// One field and its offset in the whole line. The offset counts from the line's first character
// even when Tokens starts further on, so it can be compared with the positions DoubleSeparator
// returns.
struct Token {
    std::wstring text;
    std::size_t start;
};

// The fields as a reader sees them: separated by any run of spaces and tabs.
std::vector<Token> Tokens(const std::wstring& text, std::size_t from) {
    std::vector<Token> tokens;
    std::size_t at = from;
    while (at < text.size()) {
        // Runs of separators are swallowed here, so no token is ever empty, and separators at the
        // end of the line add none. DoubleSeparator looks for the runs that this hides.
        while (at < text.size() && IsSeparator(text[at])) {
            ++at;
        }
        if (at >= text.size()) {
            break;
        }
        const std::size_t start = at;
        while (at < text.size() && !IsSeparator(text[at])) {
            ++at;
        }
        tokens.push_back(Token{text.substr(start, at - start), start});
    }
    return tokens;
}

// The first run of two separators before position end, or npos.
std::size_t DoubleSeparator(const std::wstring& text, std::size_t from, std::size_t end) {
    // Both separators must lie before end, so a run that starts right after the last field of
    // interest is not reported. Taking the smaller of end and the text's size keeps at + 1 inside
    // the text.
    for (std::size_t at = from; at + 1 < std::min(end, text.size()); ++at) {
        if (IsSeparator(text[at]) && IsSeparator(text[at + 1])) {
            return at;
        }
    }
    return std::wstring::npos;
}

// True when wcstod uses up the whole field: "51.5" passes, while "51.5N" stops at the N and fails.
// Empty text needs its own test, because there the end pointer would already be at the null.
bool IsNumber(const std::wstring& text) {
    if (text.empty()) {
        return false;
    }
    wchar_t* end = nullptr;
    std::wcstod(text.c_str(), &end);
    return *end == L'\0';
}

// The same test with wcstol in base 10, so a decimal point fails too: "1500" passes, while
// "1500.5" and "1500ft" do not.
bool IsWholeNumber(const std::wstring& text) {
    if (text.empty()) {
        return false;
    }
    wchar_t* end = nullptr;
    std::wcstol(text.c_str(), &end, 10);
    return *end == L'\0';
}

// Gives the value the loader is expected to hold: the field is cut to NumberFieldCapacity - 1
// characters, converted as far as it parses, and narrowed to float. "12x" gives 12 and "abc" gives
// 0. The narrowing matters, because the results are compared for equality with the tables' floats.
float AsLoaded(const std::wstring& text) {
    wchar_t field[NumberFieldCapacity];
    const std::size_t kept = std::min<std::size_t>(text.size(), NumberFieldCapacity - 1);
    std::wmemcpy(field, text.c_str(), kept);
    field[kept] = L'\0';
    return static_cast<float>(std::wcstod(field, nullptr));
}

std::string Text(const std::wstring& text) {
    return Utf8Of(text.c_str());
}

std::string Quoted(const std::wstring& text) {
    return QuoteInput(Text(text));
}

// Six significant digits at most, for messages only: 51.123456 prints as 51.1235. Comparisons use
// the values themselves.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A number field of a reader's view, checked: it must parse whole and fit
// the 14 characters the loader reads.
void CheckNumber(const std::vector<Token>& tokens, std::size_t k, const char* what,
                 std::vector<std::string>* messages) {
    // A missing field is passed over without a message; callers that need a certain number of
    // fields test that themselves.
    if (k >= tokens.size()) {
        return;
    }
    const std::wstring& text = tokens[k].text;
    // Only one message is given per field. Text that does not parse is reported as such even when
    // it is too long as well, and both messages show the value that AsLoaded gets from the cut
    // field.
    if (!IsNumber(text)) {
        messages->push_back(std::string(what) + " " + Quoted(text) +
                            " is not a number: it loads as " + Number(AsLoaded(text)));
    } else if (text.size() > NumberFieldCapacity - 1) {
        messages->push_back(std::string(what) + " " + Quoted(text) +
                            " is longer than 14 characters: it loads as " + Number(AsLoaded(text)));
    }
}

void Add(std::vector<CheckFinding>* findings, const char* file, int line,
         const std::vector<std::string>& messages) {
    for (const std::string& message : messages) {
        findings->push_back(CheckFinding{file, line, message});
    }
}

// Lines before the name that the loader skips though a reader may not.
bool SkippedLineFinding(const FileLine& line, bool zones, std::vector<std::string>* messages) {
    // Returns true when the line takes no row in the table, so the caller must not advance its
    // index. A message is added only when the line holds something a reader would take for data;
    // blank lines and comments pass silently.
    const std::wstring& t = line.text;
    if (t.empty() || t[0] == L'#') {
        return true;
    }
    // The stored text has lost its line feed, so 1 is added back: "AB" counts as 3 and is skipped,
    // "ABC" counts as 4 and goes on to the next tests.
    if (t.size() + 1 < 4) {
        bool blank = std::all_of(t.begin(), t.end(), [](wchar_t c) { return IsSeparator(c); });
        if (!blank) {
            messages->push_back("fewer than 4 characters with its line feed: the line is skipped");
        }
        return true;
    }
    std::size_t start = 0;
    // Spaces before a waypoint name are allowed, so the test below looks at the first character
    // after them. For zones start stays 0, and a single leading space is enough to skip the line.
    if (!zones) {
        while (start < t.size() && t[start] == L' ') {
            ++start;
        }
    }
    const bool blank = std::all_of(t.begin(), t.end(), [](wchar_t c) { return IsSeparator(c); });
    if (start >= t.size() || IsSeparator(t[start])) {
        if (!blank) {
            messages->push_back(zones ? "begins with a space or tab: the line is skipped (a zone "
                                        "name starts in the first column)"
                                      : "begins with a tab: the line is skipped");
        }
        return true;
    }
    return false;
}

// Kinds 1 to 7 index the string directly, so 1 is A and 7 is V. The question mark only fills place
// 0 and is never returned; 0 and values outside the range give a dash.
char KindLetterOf(std::int32_t kind) {
    const char letters[] = "?AENORUV";
    return kind >= 1 && kind <= 7 ? letters[kind] : '-';
}

} // namespace

std::vector<CheckFinding> CheckWaypointFile(const std::string& directory, std::string* summary) {
    std::vector<CheckFinding> findings;
    const char* const file = "waypoints.txt";
    std::vector<FileLine> lines;
    // The table is emptied first so that rows from an earlier load cannot be compared with this
    // file's lines.
    ResetWaypointTable();
    if (!LoadWaypoints() || !ReadLines(directory, L"waypoints.txt", &lines)) {
        findings.push_back(CheckFinding{file, 0, "missing: the program shows \"No waypoints\""});
        *summary = std::string(file) + ": missing";
        return findings;
    }
    // Keyed by the name as loaded, not as written: two long names that differ only after the 19th
    // character share one key and are reported as duplicates.
    std::map<std::wstring, int> firstLine;
    // The table row that belongs to the current line. It must keep step with the loader: skipped
    // lines leave it alone, and every line that passes the checks below advances it by exactly
    // one, whatever messages it got. A slip would compare all later lines with the wrong rows.
    int index = 0;
    int beyondFirst = 0;
    int beyondCount = 0;
    for (const FileLine& line : lines) {
        std::vector<std::string> messages;
        if (line.cut) {
            findings.push_back(CheckFinding{file, line.number, CutMessage()});
            break;
        }
        if (line.tooLong) {
            messages.push_back("longer than 399 characters with its line feed: the rest of the "
                               "line is not read");
        }
        if (SkippedLineFinding(line, false, &messages)) {
            Add(&findings, file, line.number, messages);
            continue;
        }
        // No row exists from here on, so this test must come before the table is indexed. Line
        // numbers start at 1, which lets 0 in beyondFirst mean that no such line has been met.
        if (index >= MaxWaypoints) {
            beyondFirst = beyondFirst == 0 ? line.number : beyondFirst;
            ++beyondCount;
            continue;
        }
        const std::wstring& t = line.text;
        std::size_t start = 0;
        // Needs no bounds test: SkippedLineFinding has already returned true for lines with
        // nothing after their spaces. For the same reason tokens[0] exists below.
        while (t[start] == L' ') {
            ++start;
        }
        if (start > 0 && t[start] == L'#') {
            messages.push_back("a space before # makes this a waypoint, not a comment");
        }
        const std::vector<Token> tokens = Tokens(t, start);
        const std::wstring kindField = tokens.size() > 3 ? tokens[3].text : L"";
        const wchar_t letter = kindField.empty() ? L'\0' : kindField[0];
        // The fields the loader reads for the kind the line says.
        std::size_t fieldsRead = 4;
        // An A line has nine fields: name, latitude, longitude, kind, elevation and four runway
        // numbers. An O line stops after the elevation, and other kinds stop after the kind
        // letter.
        if (letter == L'A') {
            fieldsRead = 9;
        } else if (letter == L'O') {
            fieldsRead = 5;
        }
        // The search for doubled separators ends with the last field that is read, so spacing in a
        // trailing remark does not matter. In "ABC 51.5 -0.1 E  note" the double space comes after
        // the fourth field and is not reported. A line with too few fields is searched to its end.
        const std::size_t end = tokens.size() >= fieldsRead ? tokens[fieldsRead - 1].start +
                                                                  tokens[fieldsRead - 1].text.size()
                                                            : t.size();
        // In "ABC  51.5 -0.1 E" the run is at offset 3, reported as column 4. Tokens still shows
        // 51.5 as the second field, whereas the loader meets an empty one there.
        const std::size_t twice = DoubleSeparator(t, start, end);
        if (twice != std::wstring::npos) {
            messages.push_back("two separators in a row at column " + std::to_string(twice + 1) +
                               ": an empty field, and every later field moves one place along");
        }
        const WaypointTableRecord& table = WaypointTable;
        const std::wstring loadedName = table.name[index];
        if (tokens[0].text.size() > NameLength - 1) {
            messages.push_back("name " + Quoted(tokens[0].text) +
                               " cut to 19 characters: " + Text(loadedName));
        }
        CheckNumber(tokens, 1, "latitude", &messages);
        CheckNumber(tokens, 2, "longitude", &messages);
        // The test for a null letter must stay in the second branch: wcschr also finds the
        // terminating null of its string, so a missing kind would otherwise be reported as a
        // lower-case letter.
        if (kindField.size() > 1) {
            messages.push_back("kind " + Quoted(kindField) +
                               " is more than one letter: only the first counts");
        } else if (letter != L'\0' && std::wcschr(L"aenoruv", letter) != nullptr) {
            messages.push_back("lower-case kind letter " + Quoted(kindField) +
                               ": it loads as a plain point");
        }
        if (letter == L'A' || letter == L'O') {
            CheckNumber(tokens, 4, "elevation", &messages);
        }
        // A sixth field means that a runway was begun. Seven fields give two runway numbers and
        // the message that no runway is drawn; an A line with just five fields has no runway and
        // gets no message. Fields after the ninth are ignored.
        if (letter == L'A' && tokens.size() > 5) {
            const std::size_t numbers = std::min<std::size_t>(tokens.size() - 5, 4);
            if (numbers < 4) {
                messages.push_back("a runway with fewer than four numbers (" +
                                   std::to_string(numbers) + "): no runway is drawn");
            } else if (index >= MaxRunways) {
                // The limit applies to the waypoint's row, not to the number of runways so far: a
                // runway on a later row is reported even if it is the first in the file.
                messages.push_back("runway not kept: runways are kept for the first " +
                                   std::to_string(MaxRunways) + " waypoints only (this is number " +
                                   std::to_string(index + 1) + ")");
            }
            for (std::size_t k = 5; k < 5 + numbers; ++k) {
                CheckNumber(tokens, k, "runway end", &messages);
            }
        }
        const auto seen = firstLine.find(loadedName);
        if (seen != firstLine.end()) {
            messages.push_back("duplicate name " + Text(loadedName) + " (first on line " +
                               std::to_string(seen->second) + "): a route takes the first");
        } else {
            firstLine[loadedName] = line.number;
        }
        // What the table holds against what the line says to a reader.
        if (messages.empty()) {
            const float latitude = tokens.size() > 1 ? AsLoaded(tokens[1].text) : 0.0f;
            const float longitude = tokens.size() > 2 ? AsLoaded(tokens[2].text) : 0.0f;
            const bool same = loadedName == tokens[0].text && table.latitude[index] == latitude &&
                              table.longitude[index] == longitude;
            if (!same) {
                messages.push_back(
                    "loads as " + Text(loadedName) + " " + Number(table.latitude[index]) + " " +
                    Number(table.longitude[index]) + " kind " + KindLetterOf(table.kind[index]));
            }
        }
        Add(&findings, file, line.number, messages);
        ++index;
    }
    // One finding, placed at the first surplus line, stands for all of them, so a very long file
    // does not produce a message per waypoint.
    if (beyondCount > 0) {
        findings.push_back(CheckFinding{file, beyondFirst,
                                        Counted(static_cast<std::size_t>(beyondCount), "waypoint") +
                                            " from this line on are beyond the " +
                                            std::to_string(MaxWaypoints) +
                                            " the program holds: not loaded"});
    }
    // The finding about surplus waypoints is added after the loop but may carry a lower line
    // number than findings made later in the file, such as the one for the cut, so the list has to
    // be sorted.
    std::sort(findings.begin(), findings.end(),
              [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
    *summary = std::string(file) + ": " + Counted(lines.size(), "line") + ", " +
               Counted(static_cast<std::size_t>(WaypointTable.count), "waypoint") + " loaded";
    return findings;
}

std::vector<CheckFinding> CheckZoneFile(const std::string& directory, std::string* summary) {
    std::vector<CheckFinding> findings;
    const char* const file = "zones.txt";
    std::vector<FileLine> lines;
    ResetZoneTable();
    // The result is not needed here: ReadLines opens the same file name and decides whether it
    // counts as missing.
    LoadZones();
    if (!ReadLines(directory, L"zones.txt", &lines)) {
        findings.push_back(CheckFinding{file, 0, "missing: no zone is drawn"});
        *summary = std::string(file) + ": missing";
        return findings;
    }
    int index = 0;
    int beyondFirst = 0;
    int beyondCount = 0;
    for (const FileLine& line : lines) {
        std::vector<std::string> messages;
        if (line.cut) {
            findings.push_back(CheckFinding{file, line.number, CutMessage()});
            break;
        }
        if (line.tooLong) {
            messages.push_back("longer than 399 characters with its line feed: the rest of the "
                               "line (and its vertices) is not read");
        }
        if (SkippedLineFinding(line, true, &messages)) {
            Add(&findings, file, line.number, messages);
            continue;
        }
        // Tested before ZoneTable is indexed. As with waypoints, index counts only the lines that
        // are not skipped, so that row and line stay paired.
        if (index >= MaxZones) {
            beyondFirst = beyondFirst == 0 ? line.number : beyondFirst;
            ++beyondCount;
            continue;
        }
        const ZoneRecord& zone = ZoneTable.zone[index];
        const std::wstring& t = line.text;
        const std::vector<Token> tokens = Tokens(t, 0);
        // The search stops at the ceiling, the seventh field. Doubled separators among the
        // vertices are not reported here; they show up in the comparison with the table further
        // down, if they changed what was loaded.
        const std::size_t end =
            tokens.size() >= 7 ? tokens[6].start + tokens[6].text.size() : t.size();
        const std::size_t twice = DoubleSeparator(t, 0, end);
        if (twice != std::wstring::npos) {
            messages.push_back("two separators in a row at column " + std::to_string(twice + 1) +
                               ": an empty field, and every later field moves one place along");
        }
        // The text fields with the number of characters kept of each, one less than the array
        // length to leave room for the terminating null.
        const struct {
            std::size_t k;
            int width;
            const char* what;
        } texts[] = {{0, ZoneNameLength - 1, "name"},
                     {1, ZoneText2Length - 1, "second field"},
                     {2, ZoneTextLength - 1, "third field"},
                     {3, ZoneTextLength - 1, "fourth field"}};
        for (const auto& field : texts) {
            if (field.k < tokens.size() &&
                tokens[field.k].text.size() > static_cast<std::size_t>(field.width)) {
                messages.push_back(std::string(field.what) + " " + Quoted(tokens[field.k].text) +
                                   " cut to " + std::to_string(field.width) + " characters");
            }
        }
        // The checks in the other branch use tokens 4 to 6 directly and subtract 7 from the count,
        // so they may run only when all seven fields are there.
        if (tokens.size() < 7) {
            messages.push_back("fewer than the seven fields NAME TEXT TEXT TEXT CLASS FLOOR "
                               "CEILING");
        } else {
            const std::wstring& letter = tokens[4].text;
            bool known = false;
            for (const wchar_t* classLetter : ZoneClassLetters) {
                known = known || letter == classLetter;
            }
            // Length is tested first, so a longer class field gets the message about shifted
            // limits and not also the one about an unknown letter.
            if (letter.size() > 1) {
                messages.push_back("class " + Quoted(letter) +
                                   " is more than one letter: the limits are read from the "
                                   "wrong fields");
            } else if (!known) {
                messages.push_back("class letter " + Quoted(letter) +
                                   " is not one of A B C D E F G M N P R: the class is not set");
            }
            for (std::size_t k : {5u, 6u}) {
                if (!IsWholeNumber(tokens[k].text)) {
                    messages.push_back(std::string(k == 5 ? "floor " : "ceiling ") +
                                       Quoted(tokens[k].text) + " is not a whole number of feet");
                }
            }
            // What follows the seven fixed fields is latitude and longitude in turn: 11 fields
            // leave 4 numbers, or 2 vertices. With 5 numbers there are still 2 vertices and a
            // latitude left over.
            const std::size_t numbers = tokens.size() - 7;
            for (std::size_t k = 7; k < tokens.size(); ++k) {
                CheckNumber(tokens, k, "vertex coordinate", &messages);
            }
            if (numbers % 2 != 0) {
                messages.push_back("a latitude without its longitude at the end");
            }
            if (numbers / 2 > static_cast<std::size_t>(MaxZoneVertices)) {
                messages.push_back(std::to_string(numbers / 2) +
                                   " vertices: only the first 25 are loaded");
            }
            // With no messages, the numbers come in pairs and within the vertex limit, so the
            // table should match exactly.
            if (messages.empty()) {
                bool same = zone.floor == _wtol(tokens[5].text.c_str()) &&
                            zone.ceiling == _wtol(tokens[6].text.c_str()) &&
                            zone.vertexCount == static_cast<int>(numbers / 2);
                // The loop runs only while same holds, so vertexCount is known to equal numbers /
                // 2 and the indexes stay within tokens. With 11 tokens, v reaches 1 and reads
                // tokens 9 and 10, the last two.
                for (int v = 0; same && v < zone.vertexCount; ++v) {
                    same = zone.latitude[v] == AsLoaded(tokens[7 + 2 * v].text) &&
                           zone.longitude[v] == AsLoaded(tokens[8 + 2 * v].text);
                }
                if (!same) {
                    messages.push_back("loads as floor " + std::to_string(zone.floor) +
                                       ", ceiling " + std::to_string(zone.ceiling) + ", " +
                                       std::to_string(zone.vertexCount) +
                                       " vertices (two separators inside a vertex pair move "
                                       "the rest along)");
                }
            }
        }
        Add(&findings, file, line.number, messages);
        ++index;
    }
    if (beyondCount > 0) {
        findings.push_back(CheckFinding{file, beyondFirst,
                                        Counted(static_cast<std::size_t>(beyondCount), "zone") +
                                            " from this line on are beyond the " +
                                            std::to_string(MaxZones) +
                                            " the program holds: not loaded"});
    }
    std::sort(findings.begin(), findings.end(),
              [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
    *summary = std::string(file) + ": " + Counted(lines.size(), "line") + ", " +
               Counted(static_cast<std::size_t>(ZoneTable.count), "zone") + " loaded";
    return findings;
}

namespace {

// One route file, read in the loader's pieces of 19 characters.
std::vector<CheckFinding> CheckRouteFile(const std::string& directory, const std::string& name,
                                         std::string* summary) {
    std::vector<CheckFinding> findings;
    const std::string path = JoinPath(directory, name);
    wchar_t platformPath[DataFilePathCapacity];
    std::FILE* file = nullptr;
    // Unlike the waypoint and zone checks, this one builds its path from the directory argument.
    // If the path cannot be converted, file stays null and is reported like a file that cannot be
    // opened.
    if (PlatformPathFromPosix(path.c_str(), platformPath, DataFilePathCapacity)) {
        file = _wfopen(platformPath, L"r");
    }
    if (file == nullptr) {
        findings.push_back(CheckFinding{name, 0, "cannot be read"});
        *summary = name + ": cannot be read";
        return findings;
    }
    wchar_t piece[NameLength];
    int lineNumber = 1;
    bool startOfLine = true;
    int points = 0;
    bool noRoute = false;
    std::vector<std::pair<int, std::wstring>> names;
    while (ReadLinePiece(file, piece, NameLength)) {
        const std::size_t length = std::wcslen(piece);
        const bool ended = length > 0 && piece[length - 1] == L'\n';
        // Kept before the counter moves on, so findings name the line the piece came from. The
        // line feed ending a piece advances lineNumber for the next one.
        const int thisLine = lineNumber;
        // True when the previous piece ended without a line feed. A line of 25 characters gives a
        // piece of 19 and one of 6, and the second is taken as a new name. A line of exactly 19
        // leaves a piece with only the line feed, which yields no name and no finding.
        const bool continuation = !startOfLine;
        startOfLine = ended;
        if (ended) {
            ++lineNumber;
        }
        if (IsSkippedLine(piece)) {
            continue;
        }
        const wchar_t* c = piece;
        while (*c == L' ') {
            ++c;
        }
        std::wstring routeName;
        // The name ends at a space, line feed or the end of the piece. A tab is not in the list,
        // so it becomes part of the name and is reported below. Anything after the space in the
        // same piece is ignored.
        while (*c != L' ' && *c != L'\n' && *c != L'\0') {
            routeName += *c;
            ++c;
        }
        if (routeName.empty()) {
            continue;
        }
        if (continuation) {
            findings.push_back(
                CheckFinding{name, thisLine,
                             "longer than 18 characters: " + Quoted(routeName) +
                                 " after the 19th character is read as a route point of its own"});
        }
        if (routeName.find(L'\t') != std::wstring::npos) {
            findings.push_back(
                CheckFinding{name, thisLine,
                             "a tab does not end a route name: the name is " + Quoted(routeName)});
        }
        // NO-ROUTE counts only as the first point, which is why this comes before the counter is
        // raised. It turns off the name lookup and the check for two points below; later in the
        // file it is an ordinary name.
        if (points == 0 && routeName == L"NO-ROUTE") {
            noRoute = true;
        }
        ++points;
        // The first point beyond the limit ends the reading, so it gets one finding and the points
        // after it get none.
        if (points > MaxRoutePoints) {
            findings.push_back(
                CheckFinding{name, thisLine, "beyond the 100 points a route holds: not loaded"});
            break;
        }
        names.emplace_back(thisLine, routeName);
    }
    std::fclose(file);
    if (!noRoute) {
        for (const auto& [line, routeName] : names) {
            // Looks in the global waypoint table, so the directory's waypoints must be loaded
            // before this runs. With an empty table every name would be reported as unknown.
            if (FindWaypoint(routeName.c_str()) < 0) {
                findings.push_back(CheckFinding{name, line,
                                                "names " + Quoted(routeName) +
                                                    ", which is not in waypoints.txt: the route "
                                                    "fails with \"Route error\""});
            }
        }
        if (points < 2) {
            findings.push_back(
                CheckFinding{name, 0, "fewer than two points: there is no leg to fly"});
        }
    }
    std::sort(findings.begin(), findings.end(),
              [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
    *summary =
        name + ": " +
        (noRoute ? std::string("switches guidance off") : std::to_string(points) + " route points");
    return findings;
}

} // namespace

std::vector<CheckFinding> CheckRouteFiles(const std::string& directory,
                                          std::vector<std::string>* summaries) {
    std::vector<CheckFinding> findings;
    // Each route file gets its own summary, appended in the order DirectoryRouteFiles gives, while
    // the findings of all files are joined in one list.
    for (const std::string& name : DirectoryRouteFiles(directory)) {
        std::string summary;
        const std::vector<CheckFinding> found = CheckRouteFile(directory, name, &summary);
        findings.insert(findings.end(), found.begin(), found.end());
        summaries->push_back(summary);
    }
    return findings;
}

std::vector<CheckFinding> CheckPortFile(const std::string& directory, std::string* summary) {
    (void)directory;
    std::vector<CheckFinding> findings;
    const char* const file = "port.txt";
    // Clears the settings first, so a value the file does not supply cannot be left over from an
    // earlier read.
    ResetSerialLink();
    if (!ReadPortFile(nullptr)) {
        findings.push_back(CheckFinding{file, 0, "missing: Start cannot open the receiver's port"});
        *summary = std::string(file) + ": missing";
        return findings;
    }
    const std::int32_t port = SerialLink.portIndex;
    if (port < 0 || port >= PortCount) {
        findings.push_back(CheckFinding{file, 2,
                                        "port number " + std::to_string(port) +
                                            " is not one of 0 to 8: the port cannot be opened"});
    }
    // The read leaves only values, not where they stood, so each is paired with its fixed line in
    // port.txt: 4 for the baud rate and 8 for the data bits, as 2 is for the port number above.
    const struct {
        int line;
        long value;
        const char* what;
    } values[] = {{4, static_cast<long>(SerialLink.settings.BaudRate), "baud rate"},
                  {8, SerialLink.settings.ByteSize, "data bits"}};
    for (const auto& value : values) {
        if (value.value == 0) {
            findings.push_back(
                CheckFinding{file, value.line,
                             std::string(value.what) + " reads as 0 (missing or not a number)"});
        }
    }
    *summary = std::string(file) + ": COM" + std::to_string(port) + ", " +
               std::to_string(SerialLink.settings.BaudRate) + " baud";
    return findings;
}

std::vector<CheckFinding> CheckStatusFile(const std::string& directory, std::string* summary) {
    (void)directory;
    std::vector<CheckFinding> findings;
    const char* const file = "status.txt";
    ResetActiveRoute();
    // A missing status file is no finding: the summary says that no route is saved and the list
    // stays empty.
    if (!ReadStatusFile()) {
        *summary = std::string(file) + ": no route saved";
        return findings;
    }
    char path[DataFilePathCapacity * 4];
    struct stat info {};
    // The conversion must succeed before stat may use path, and the && keeps that order. A name
    // that cannot be converted, a missing file and a directory in its place all count as missing.
    const bool found = PosixPathFromPlatform(ActiveRoute.fileName, path, sizeof path) &&
                       stat(path, &info) == 0 && S_ISREG(info.st_mode);
    if (!found) {
        findings.push_back(CheckFinding{file, 2,
                                        "names the route file " + Utf8Of(ActiveRoute.fileName) +
                                            ", which is missing: no route at Start"});
    }
    *summary = std::string(file) + ": route " + Utf8Of(ActiveRoute.fileName) + ", next point " +
               std::to_string(ActiveRoute.nextPoint);
    return findings;
}

namespace {

// A data file that is no text the program reads (a directory in its place,
// an archive, binary data, UTF-16 or UTF-32): false, with the one line in
// *error. A missing file or one that is not a regular file passes: the
// checks say what the program makes of it.
bool ReadableAsText(const std::string& path, const std::string& what, std::string* error) {
    struct stat status {};
    // A directory is deliberately let through to Open below, so that it is refused with a message.
    // Other special files return here unopened, so a pipe cannot hold up the check.
    if (stat(path.c_str(), &status) != 0 ||
        (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))) {
        return true;
    }
    InputLines lines;
    if (!lines.Open(path, what, InputContent::Text, error)) {
        return false;
    }
    std::string line;
    // Reads to the end and drops the text: Failed then covers the whole file, not just its
    // beginning.
    while (lines.Next(&line)) {
    }
    if (lines.Failed()) {
        *error = lines.Error();
        return false;
    }
    if (lines.Encoding() != InputEncoding::Utf8) {
        const bool wide = lines.Encoding() == InputEncoding::Utf32Le ||
                          lines.Encoding() == InputEncoding::Utf32Be;
        *error = path + ": " + (wide ? "UTF-32" : "UTF-16") +
                 " text, which the program does not read; save it as UTF-8";
        return false;
    }
    return true;
}

} // namespace

ToolReport CheckDirectory(const std::string& directory) {
    ToolReport report;
    if (!UseProgramDirectory(directory, &report.error)) {
        report.ok = false;
        return report;
    }
    std::vector<std::pair<std::string, std::string>> files = {{"port.txt", "a port file"},
                                                              {"waypoints.txt", "a waypoint file"},
                                                              {"zones.txt", "a zone file"},
                                                              {"status.txt", "a status file"}};
    for (const std::string& name : DirectoryRouteFiles(directory)) {
        files.emplace_back(name, "a route file");
    }
    // Every file is tested before the first loader runs, so one unreadable file ends the check
    // with its error alone and no partial findings. The refused flag sets this case apart from a
    // check that ran and found something, where only ok is false.
    for (const auto& [name, what] : files) {
        if (!ReadableAsText(JoinPath(directory, name), what, &report.error)) {
            report.ok = false;
            report.refused = true;
            return report;
        }
    }
    std::vector<CheckFinding> findings;
    std::string summary;
    // Reads summary, which the check fills while the argument of take is being evaluated, so it is
    // already the right one when the body runs. Without findings the summary line ends in ",
    // clean"; with three it ends in ", 3 to look at".
    auto take = [&](std::vector<CheckFinding> found) {
        report.summaries.push_back(
            summary +
            (found.empty() ? ", clean" : ", " + std::to_string(found.size()) + " to look at"));
        findings.insert(findings.end(), found.begin(), found.end());
    };
    take(CheckPortFile(directory, &summary));
    // Must come before CheckRouteFiles, which looks up route names in the table loaded here.
    take(CheckWaypointFile(directory, &summary));
    take(CheckZoneFile(directory, &summary));
    std::vector<std::string> routeSummaries;
    // Routes do not go through take, because they bring one summary per file and not a single one;
    // their lines are added without a count of findings.
    std::vector<CheckFinding> routes = CheckRouteFiles(directory, &routeSummaries);
    report.summaries.insert(report.summaries.end(), routeSummaries.begin(), routeSummaries.end());
    findings.insert(findings.end(), routes.begin(), routes.end());
    take(CheckStatusFile(directory, &summary));
    for (const CheckFinding& finding : findings) {
        report.warnings.push_back(JoinPath(directory, finding.file) +
                                  (finding.line > 0 ? ":" + std::to_string(finding.line) : "") +
                                  ": " + finding.message);
    }
    // Any finding makes the result not ok, although findings are listed as warnings and error
    // stays unset.
    report.ok = findings.empty();
    return report;
}
