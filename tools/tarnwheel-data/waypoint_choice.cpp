/*
 * Decides which waypoint lines go into waypoints.txt, in what order and under which names.
 * PlanWaypointFile gathers other sources' standing lines and the newly offered waypoints into one
 * pool of Entry, sorts it by Before and cuts it to the room the pilot's lines leave. Only then do
 * NameImported and GiveRunwaySlots work on what remains, so an offered waypoint that is left out
 * uses up neither a name nor a slot. The written lines end up both in the plan and in the import
 * state, from which the next import takes its last names and runway ends.
 */
#include "waypoint_choice.h"

#include "text_fields.h"

#include "counted.h"
#include "input_quote.h"
#include "navdb/waypoint_file.h"
#include "program_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// One candidate for a line of the file. record tells the two origins apart: at 0 or above it
// indexes the records of the state and the waypoint already has its final name; at -1 NameImported
// has yet to give it one.
struct Entry {
    ImportedWaypoint waypoint;
    int record; // the other source's record; -1 for the imported source
    std::string id;
    double metres;   // to the flight
    bool routeNamed; // a route names it: kept whatever the distance or capacity
};

// Route points first, then the nearest.
// Whether the name is the given one with its spaces made _ and nothing else,
// a change too common to list one by one.
bool SpacesMadeUnderscores(const std::string& given, const std::string& name) {
    // At least one space is required, so an unchanged name is not counted. "Lake Inn" and
    // "Lake_Inn" match; "Lake Inn" and "Lake_Inn2" differ in length and do not.
    if (given.size() != name.size() || given.find(' ') == std::string::npos) {
        return false;
    }
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (name[i] != (given[i] == ' ' ? '_' : given[i])) {
            return false;
        }
    }
    return true;
}

// Orders the pool for the capacity cut: waypoints a route names come first, then the others by
// distance. Equal entries compare false both ways, so under stable_sort they keep their order in
// the pool, where other sources' lines were added ahead of the offered ones.
bool Before(const Entry& a, const Entry& b) {
    if (a.routeNamed != b.routeNamed) {
        return a.routeNamed;
    }
    return a.metres < b.metres;
}

// The fields of a waypoint line as the program's loader reads them: the
// spaces before the name skipped, then one space between fields.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    // A line of spaces only gives npos, which min turns into the size, so the loop does not run.
    // Two spaces in a row inside the line make an empty field, while one space at the end adds
    // none.
    std::size_t at = std::min(line.find_first_not_of(' '), line.size());
    while (at < line.size()) {
        const std::size_t space = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    return fields;
}

// The runway ends of an airfield written without them (see SourceEntry);
// empty for any other waypoint.
std::string UnwrittenRunway(const ImportedWaypoint& waypoint) {
    // hasRunway is false when GiveRunwaySlots had no slot left for the airfield. Its ends then go
    // into the state as text, so that RestoreRunway can bring them back. Five decimals of a degree
    // keep a latitude to about a metre.
    if (waypoint.kind != 'A' || waypoint.runwayFrom == RunwayEndsFrom::None || waypoint.hasRunway) {
        return "";
    }
    char text[96];
    std::snprintf(text, sizeof text, "%.5f %.5f %.5f %.5f", waypoint.runwayEnd[0].latitude,
                  waypoint.runwayEnd[0].longitude, waypoint.runwayEnd[1].latitude,
                  waypoint.runwayEnd[1].longitude);
    return text;
}

// Gives a standing airfield line back the runway ends it was written
// without, so that it competes for a slot again.
void RestoreRunway(const std::string& runway, ImportedWaypoint* waypoint) {
    double ends[4] = {0.0, 0.0, 0.0, 0.0};
    // An empty or short text yields fewer than four numbers and leaves the waypoint untouched.
    if (waypoint->kind != 'A' || waypoint->runwayFrom != RunwayEndsFrom::None ||
        std::sscanf(runway.c_str(), "%lf %lf %lf %lf", &ends[0], &ends[1], &ends[2], &ends[3]) !=
            4) {
        return;
    }
    waypoint->runwayFrom = RunwayEndsFrom::Surveyed; // as it was given: kept as such
    waypoint->runwayEnd[0] = GeoPoint{ends[0], ends[1]};
    waypoint->runwayEnd[1] = GeoPoint{ends[2], ends[3]};
}

// A line of the pilot's that holds a runway the program draws.
bool HasRunway(const std::string& line) {
    const std::vector<std::string> fields = Fields(line);
    return fields.size() >= 9 && fields[3] == "A";
}

// Where a waypoint left out comes from: its source's file and line and the
// name it gives there, or the line another source wrote into waypoints.txt.
std::string LeftOutLabel(const Entry& entry, const std::string& source,
                         const std::vector<SourceRecord>& records) {
    if (entry.record >= 0) {
        return "waypoints.txt " + QuoteInput(entry.waypoint.name) + " (from " +
               records[static_cast<std::size_t>(entry.record)].source + ")";
    }
    return (entry.waypoint.file.empty() ? source : entry.waypoint.file) + " line " +
           std::to_string(entry.waypoint.line) + " " + QuoteInput(entry.waypoint.given);
}

// Names: other sources keep theirs, the imported take their last ones
// where free, then their own; each renamed one is listed.
void NameImported(std::vector<Entry>* pool, const std::map<std::string, std::string>& lastName,
                  const std::vector<SourceRecord>& records, std::set<std::string>* taken,
                  std::map<std::string, std::string>* holder, ToolReport* report) {
    // Names already in the file are claimed before any new one is given; otherwise an imported
    // waypoint could take one of them. emplace keeps the first holder, and the caller has entered
    // the pilot's lines before this.
    for (const Entry& entry : *pool) {
        if (entry.record >= 0) {
            taken->insert(entry.waypoint.name);
            holder->emplace(entry.waypoint.name,
                            records[static_cast<std::size_t>(entry.record)].source);
        }
    }
    std::vector<bool> named(pool->size(), false);
    for (std::size_t k = 0; k < pool->size(); ++k) {
        const auto last = lastName.find((*pool)[k].id);
        // A name from the last import is reused only while it is free. This pass covers the whole
        // pool before any fresh name is made: in a single pass a new waypoint could take the name
        // an old one had, and a route using that name would then mean another place.
        if ((*pool)[k].record < 0 && last != lastName.end() && taken->count(last->second) == 0) {
            (*pool)[k].waypoint.name = last->second;
            taken->insert(last->second);
            named[k] = true;
        }
    }
    // In the order of the source, so the first of a name keeps it.
    std::vector<std::size_t> inFileOrder;
    for (std::size_t k = 0; k < pool->size(); ++k) {
        inFileOrder.push_back(k);
    }
    // The pool arrives sorted by Before, so without this sort the waypoint nearer the flight would
    // keep a shared name, not the first in the file.
    std::stable_sort(inFileOrder.begin(), inFileOrder.end(), [&](std::size_t a, std::size_t b) {
        const ImportedWaypoint& x = (*pool)[a].waypoint;
        const ImportedWaypoint& y = (*pool)[b].waypoint;
        return x.file != y.file ? x.file < y.file : x.line < y.line;
    });
    std::vector<std::pair<int, std::string>> renamed;
    for (const std::size_t k : inFileOrder) {
        ImportedWaypoint& waypoint = (*pool)[k].waypoint;
        if ((*pool)[k].record >= 0 || named[k]) {
            continue;
        }
        const std::string base = FirstCharacters(BaseName(waypoint.given), NameLength - 1);
        // This lookup comes before the name is made, and holder knows only the names of the pilot
        // and of other sources. A clash between two waypoints of the same import is therefore
        // listed without saying who has the name.
        const auto holding = holder->find(base);
        waypoint.name = UniqueName(BaseName(waypoint.given), taken);
        if (waypoint.name == waypoint.given) {
            continue;
        }
        if (SpacesMadeUnderscores(waypoint.given, waypoint.name)) {
            ++report->spaceRenames;
            continue;
        }
        std::string text = (waypoint.file.empty() ? "" : waypoint.file + " ") + "line " +
                           std::to_string(waypoint.line) + ": \"" + waypoint.given + "\" named " +
                           waypoint.name;
        if (holding != holder->end() && waypoint.name != base) {
            text +=
                " (" + base + " is " +
                (holding->second == "your own line" ? holding->second : "from " + holding->second) +
                ")";
        }
        renamed.emplace_back(waypoint.line, text);
    }
    std::stable_sort(renamed.begin(), renamed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : renamed) {
        report->changes.push_back(entry.second);
    }
}

// Runway slots: the airfields on or near a route first, then the nearest,
// as many as room; the indices of those that hold one, in that order.
std::vector<std::size_t> GiveRunwaySlots(std::vector<Entry>* pool, const FlightChoice& flight,
                                         int room, ToolReport* report) {
    std::vector<std::size_t> airfields;
    for (std::size_t k = 0; k < pool->size(); ++k) {
        if ((*pool)[k].waypoint.kind == 'A' &&
            (*pool)[k].waypoint.runwayFrom != RunwayEndsFrom::None) {
            airfields.push_back(k);
        }
    }
    std::stable_sort(airfields.begin(), airfields.end(), [&](std::size_t a, std::size_t b) {
        const bool nearA = InCorridor(flight, (*pool)[a].metres);
        const bool nearB = InCorridor(flight, (*pool)[b].metres);
        return nearA != nearB ? nearA : (*pool)[a].metres < (*pool)[b].metres;
    });
    // room is negative when the pilot's last runway line already lies past MaxRunways. That must
    // count as no slots, since casting the negative number would give a huge one.
    const std::size_t slots = static_cast<std::size_t>(std::max(0, room));
    std::vector<std::size_t> holding;
    int runwaysBeyond = 0;
    for (std::size_t i = 0; i < airfields.size(); ++i) {
        // With 5 airfields and 3 slots, the first 3 hold one and runwaysBeyond ends at 2. Those
        // two stay in the pool as waypoints.
        if (i < slots) {
            holding.push_back(airfields[i]);
        }
        (*pool)[airfields[i]].waypoint.hasRunway = i < slots;
        runwaysBeyond += i < slots ? 0 : 1;
    }
    if (runwaysBeyond > 0) {
        report->summaries.push_back("no runway for " +
                                    Counted(static_cast<std::size_t>(runwaysBeyond), "airfield") +
                                    " beyond the first " + std::to_string(MaxRunways) +
                                    " entries (the program keeps runways for those only)");
    }
    return holding;
}

} // namespace

const char* GroupName(WaypointGroup group) {
    switch (group) {
    case WaypointGroup::Landable:
        return "landable";
    case WaypointGroup::Navaid:
        return "navaids";
    case WaypointGroup::Turnpoint:
        break;
    }
    return "turnpoints";
}

// Compares with what GroupName returns, so both directions agree on the spelling. The match is
// exact, case included, and *group is left alone when nothing matches.
bool GroupOfName(const std::string& name, WaypointGroup* group) {
    for (const WaypointGroup each :
         {WaypointGroup::Landable, WaypointGroup::Turnpoint, WaypointGroup::Navaid}) {
        if (name == GroupName(each)) {
            *group = each;
            return true;
        }
    }
    return false;
}

// Splits the line with Fields and fills the waypoint from it. "INN 47.26 11.34 A 1907" gives a
// Landable without a runway; four coordinates after the 1907 add one. On false the position may
// already be partly filled, so the caller must drop the waypoint.
bool ReadWrittenLine(const std::string& line, ImportedWaypoint* waypoint) {
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() < 4 || fields[3].size() != 1 ||
        !ParseWholeNumber(fields[1], &waypoint->position.latitude) ||
        !ParseWholeNumber(fields[2], &waypoint->position.longitude)) {
        return false;
    }
    waypoint->name = fields[0];
    waypoint->given = fields[0];
    waypoint->kind = fields[3][0];
    waypoint->group = waypoint->kind == 'A'   ? WaypointGroup::Landable
                      : waypoint->kind == 'V' ? WaypointGroup::Navaid
                                              : WaypointGroup::Turnpoint;
    double elevation = 0.0;
    if (fields.size() >= 5 && ParseWholeNumber(fields[4], &elevation)) {
        waypoint->elevationFeet = elevation;
    }
    double ends[4] = {0.0, 0.0, 0.0, 0.0};
    // All four numbers must parse; a bad one drops the whole runway but keeps the waypoint. Fields
    // 5 and 6 are the latitude and longitude of the first end, 7 and 8 those of the second.
    bool runway = fields.size() >= 9 && waypoint->kind == 'A';
    for (int k = 0; runway && k < 4; ++k) {
        runway = ParseWholeNumber(fields[static_cast<std::size_t>(5 + k)], &ends[k]);
    }
    if (runway) {
        waypoint->runwayFrom = RunwayEndsFrom::Surveyed; // as it stands: kept as written
        waypoint->runwayEnd[0] = GeoPoint{ends[0], ends[1]};
        waypoint->runwayEnd[1] = GeoPoint{ends[2], ends[3]};
    }
    return true;
}

// Works in stages whose order matters: claim the pilot's names, pool the candidates, cut to
// capacity, name, give runway slots, lay out the lines, then update the state. The record numbers
// in parts must index state->records, and an empty kinds lets every group through.
WaypointFilePlan PlanWaypointFile(const std::vector<ImportedWaypoint>& offered,
                                  const std::string& source, const DataFileParts& parts,
                                  const FlightChoice& flight,
                                  const std::set<std::string>& routeNames,
                                  const std::vector<WaypointGroup>& kinds, SourceState* state,
                                  ToolReport* report) {
    WaypointFilePlan plan;
    SourceRecord* own = RecordOf(state, "waypoints.txt", source);
    // The index is kept because the record is written again at the end, after other calls have
    // been handed the state; a pointer into the vector would not outlive a reallocation.
    const int ownIndex = static_cast<int>(own - state->records.data());
    // The names the last import gave, by id, and who holds each name now.
    std::map<std::string, std::string> lastName;
    for (const SourceEntry& entry : own->wrote) {
        lastName[entry.id] = LineName(entry.line);
    }
    std::map<std::string, std::string> holder;
    std::set<std::string> taken;
    int pilotEntries = 0;
    int pilotRunwayEnd = 0; // 1 + the index of the pilot's last line with a runway
    for (const std::string& line : parts.pilotLines) {
        if (!IsEntryLine(line, true)) {
            continue;
        }
        ++pilotEntries;
        // This ends as a position among the entry lines, not a count of runways: if only the
        // second of three entries has a runway, the result is 2.
        if (HasRunway(line)) {
            pilotRunwayEnd = pilotEntries;
        }
        taken.insert(LineName(line));
        holder.emplace(LineName(line), "your own line");
    }

    std::vector<Entry> pool;
    for (const StandingLine& standing : parts.imported) {
        Entry entry{};
        if (!ReadWrittenLine(standing.text, &entry.waypoint)) {
            continue;
        }
        RestoreRunway(standing.runway, &entry.waypoint);
        entry.record = standing.record;
        entry.id = standing.id;
        entry.metres = PointDistanceMetres(flight, entry.waypoint.position);
        // A standing line already has its final name, so one lookup is enough. --kinds and
        // --radius are not applied to it, only the capacity.
        entry.routeNamed = routeNames.count(entry.waypoint.name) != 0;
        pool.push_back(entry);
    }
    std::set<std::string> held;
    for (const SourceEntry& entry : HeldOf(parts, source)) {
        held.insert(entry.id);
    }
    std::map<WaypointGroup, int> leftOutByKind;
    int beyondRadius = 0;
    int heldBack = 0;
    for (const ImportedWaypoint& waypoint : offered) {
        // A waypoint left out in this loop is counted under the first reason that fits: held back,
        // then kind, then radius. Even one that a route names stays out when it is held.
        if (held.count(waypoint.id) != 0) {
            ++heldBack;
            continue;
        }
        Entry entry{waypoint, -1, waypoint.id, PointDistanceMetres(flight, waypoint.position),
                    false};
        const auto last = lastName.find(waypoint.id);
        // No name has been given yet, so two candidates are tried: the one made from the source's
        // name and the one it had last time. A match on either lets it past the group and radius
        // tests.
        entry.routeNamed =
            routeNames.count(FirstCharacters(BaseName(waypoint.given), NameLength - 1)) != 0 ||
            (last != lastName.end() && routeNames.count(last->second) != 0);
        if (!entry.routeNamed && !kinds.empty() &&
            std::find(kinds.begin(), kinds.end(), waypoint.group) == kinds.end()) {
            ++leftOutByKind[waypoint.group];
            continue;
        }
        if (!entry.routeNamed && BeyondRadius(flight, entry.metres)) {
            ++beyondRadius;
            continue;
        }
        pool.push_back(entry);
    }
    if (heldBack > 0) {
        report->summaries.push_back(
            LeftOutLine(heldBack, "waypoint", "that you edited or deleted (--verbose names them)"));
    }
    if (beyondRadius > 0) {
        report->summaries.push_back(
            LeftOutLine(beyondRadius, "waypoint", "beyond --radius " + NmText(*flight.radiusNm)));
    }
    for (const auto& [group, count] : leftOutByKind) {
        report->summaries.push_back(
            LeftOutLine(count, "waypoint", std::string("by --kinds (") + GroupName(group) + ")"));
    }

    // The capacity: the pilot's lines never go, the farthest imported first.
    std::stable_sort(pool.begin(), pool.end(), Before);
    // max keeps room at 0 when the pilot's lines alone fill the program. With room 7 and a pool of
    // 10, indices 7 to 9 go and index 6 is the last kept; with room 0 there is no such entry,
    // hence the test before its distance is read.
    const int room = std::max(0, MaxWaypoints - pilotEntries);
    if (static_cast<int>(pool.size()) > room) {
        int fromOthers = 0;
        for (std::size_t k = static_cast<std::size_t>(room); k < pool.size(); ++k) {
            fromOthers += pool[k].record >= 0 ? 1 : 0;
        }
        std::string text = LeftOutLine(static_cast<int>(pool.size()) - room, "waypoint",
                                       "farthest from the flight (the program holds " +
                                           std::to_string(MaxWaypoints) + ")");
        if (room > 0) {
            text +=
                "; the farthest kept lies " +
                NmText(pool[static_cast<std::size_t>(room) - 1].metres / MetresPerNauticalMile) +
                " away";
        }
        if (fromOthers > 0) {
            text += "; " + std::to_string(fromOthers) + " of them from other sources";
        }
        report->summaries.push_back(text);
        // Whatever of them lies along the route, the pilot must hear of:
        // counted, and each named.
        std::vector<std::string> named;
        // The warnings are built before the pool is shortened, as they read the entries about to
        // go. Imported ones have no final name yet, so LeftOutLabel uses the one from their
        // source.
        for (std::size_t k = static_cast<std::size_t>(room); k < pool.size(); ++k) {
            if (InCorridor(flight, pool[k].metres)) {
                named.push_back(LeftOutLabel(pool[k], source, state->records) + ", " +
                                NmText(pool[k].metres / MetresPerNauticalMile) +
                                " from the route: left out, the program holds " +
                                std::to_string(MaxWaypoints));
            }
        }
        if (!named.empty()) {
            report->warnings.push_back(
                Counted(named.size(), "waypoint") + " within " + NmText(flight.corridorNm) +
                " of the route left out, the program holds " + std::to_string(MaxWaypoints));
            report->warnings.insert(report->warnings.end(), named.begin(), named.end());
            plan.corridorLeftOut = static_cast<int>(named.size());
        }
        pool.resize(static_cast<std::size_t>(room));
    }

    NameImported(&pool, lastName, state->records, &taken, &holder, report);
    for (const Entry& entry : pool) {
        if (entry.record < 0 && entry.waypoint.kind == 'A' && !entry.waypoint.elevationFeet) {
            report->changes.push_back(
                (entry.waypoint.file.empty() ? "" : entry.waypoint.file + " ") + "line " +
                std::to_string(entry.waypoint.line) + ": " + entry.waypoint.name +
                ": no elevation in the file, written as 0 ft");
        }
    }

    // The runway holders are written ahead of the pilot's lines and push them down. If the pilot's
    // last runway is at entry 2, at most MaxRunways - 2 holders may go before it, so it lands no
    // later than entry MaxRunways.
    const std::vector<std::size_t> holding =
        GiveRunwaySlots(&pool, flight, MaxRunways - pilotRunwayEnd, report);
    // The file: the runway holders, the pilot's lines, the rest.
    std::vector<std::size_t> order = holding;
    const std::size_t holders = order.size();
    for (std::size_t k = 0; k < pool.size(); ++k) {
        if (!pool[k].waypoint.hasRunway) {
            order.push_back(k);
        }
    }
    std::map<std::pair<int, std::string>, SourceEntry> kept; // by (record, id): as written
    std::vector<SourceEntry> ownWrote;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == holders) {
            for (const std::string& line : parts.pilotLines) {
                plan.lines.push_back(line + "\n");
            }
        }
        const Entry& entry = pool[order[i]];
        const std::string line = WaypointLine(entry.waypoint);
        plan.lines.push_back(line);
        plan.written.push_back(entry.waypoint);
        if (entry.record >= 0) {
            kept[{entry.record, entry.id}] = SourceEntry{entry.id, line.substr(0, line.size() - 1),
                                                         UnwrittenRunway(entry.waypoint)};
        } else {
            ownWrote.push_back(SourceEntry{entry.id, line.substr(0, line.size() - 1),
                                           UnwrittenRunway(entry.waypoint)});
        }
    }
    // When every pooled entry holds a runway, or the pool is empty, the loop never reaches index
    // holders, so the pilot's lines are added here. The two places exclude each other, so the
    // lines go in once.
    if (order.size() == holders) {
        for (const std::string& line : parts.pilotLines) {
            plan.lines.push_back(line + "\n");
        }
    }
    KeepOtherSources(state, "waypoints.txt", {source}, parts, kept);
    state->records[static_cast<std::size_t>(ownIndex)].wrote = ownWrote;
    state->records[static_cast<std::size_t>(ownIndex)].held = HeldOf(parts, source);
    plan.entries = pilotEntries + static_cast<int>(pool.size());
    return plan;
}
