/*
 * Makes the ids and names of imported waypoints. AssignIds has to run first, since OfferedNames
 * finds the name a waypoint had last time by its id; BaseName turns a given name into one word,
 * and UniqueName cuts and numbers it against the names taken.
 */
#include "waypoint_names.h"

#include "navdb/waypoint_file.h"
#include "program_files.h"

#include <map>

void AssignIds(std::vector<ImportedWaypoint>* offered) {
    std::map<std::string, int> seen;
    for (ImportedWaypoint& waypoint : *offered) {
        std::string id = waypoint.given;
        for (char& c : id) {
            if (c == '\t' || c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        const int count = ++seen[id];
        waypoint.id = count == 1 ? id : id + "#" + std::to_string(count);
    }
}

std::string BaseName(const std::string& given) {
    std::string name = given;
    for (char& c : name) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            c = '_';
        }
    }
    // Only a '#' in first place matters: "#A" becomes "_A", while " #A" is already "_#A".
    if (!name.empty() && name[0] == '#') {
        name[0] = '_';
    }
    return name;
}

std::string UniqueName(const std::string& base, std::set<std::string>* taken) {
    const int limit = NameLength - 1;
    std::string name = FirstCharacters(base, limit);
    for (int number = 2; taken->count(name) != 0; ++number) {
        const std::string suffix = "_" + std::to_string(number);
        // With a limit of 19, "_2" leaves 17 characters of the base and "_10" leaves 16.
        name = FirstCharacters(base, limit - static_cast<int>(suffix.size())) + suffix;
    }
    taken->insert(name);
    return name;
}

std::vector<std::pair<std::string, GeoPoint>>
OfferedNames(const std::vector<ImportedWaypoint>& offered, const SourceState& state,
             const std::string& source) {
    std::map<std::string, std::string> lastName;
    for (const SourceRecord& record : state.records) {
        if (record.dataFile == "waypoints.txt" && record.source == source) {
            for (const SourceEntry& entry : record.wrote) {
                lastName[entry.id] = LineName(entry.line);
            }
        }
    }
    std::vector<std::pair<std::string, GeoPoint>> names;
    for (const ImportedWaypoint& waypoint : offered) {
        const auto last = lastName.find(waypoint.id);
        // These names are not made unique here, so two waypoints may share one.
        names.emplace_back(last != lastName.end()
                               ? last->second
                               : FirstCharacters(BaseName(waypoint.given), NameLength - 1),
                           waypoint.position);
    }
    return names;
}
