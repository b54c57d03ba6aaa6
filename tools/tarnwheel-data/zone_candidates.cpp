/*
 * Turns the airspaces read into zone candidates and drops those the import need not consider.
 * CandidateOf fills in name, class and limits, with PlacedLimit bringing each limit to feet above
 * sea level; ZoneCandidates then tests for duplicates, for the floor and last for the distance, so
 * that zones already dropped are not measured. Candidates point into the files passed in, which
 * must outlive them unchanged.
 */
#include "zone_candidates.h"

#include "progress_line.h"
#include "zone_sources.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace {

// A limit in feet above sea level, on the safe side: above ground over the
// ground that shows the zone most (LOW under a floor, HIGH under a
// ceiling, unlimited when no ground is known); one that cannot be read the
// ground or unlimited.
double PlacedLimit(const AirspaceLimit& limit, bool floor, const GroundRange& ground,
                   std::vector<std::string>* notes) {
    const std::string which = floor ? "floor" : "ceiling";
    if (!limit.readable) {
        const std::string given =
            limit.text.empty() ? "missing" : "\"" + limit.text + "\" not understood";
        notes->push_back(
            which + " " + given + ": taken as " +
            (floor ? "the ground (" + FeetText(ground.lowFeet) + ")" : std::string("unlimited")));
        return floor ? ground.lowFeet : UnlimitedFeet;
    }
    if (!limit.aboveGround) {
        return limit.feet;
    }
    // Only a ceiling depends on the ground being known; a floor is placed over lowFeet either way.
    if (!floor && !ground.known) {
        notes->push_back(which + " " + limit.text + " taken as unlimited (no ground known)");
        return UnlimitedFeet;
    }
    // With ground from 300 to 2000 feet, a floor 1000 feet above ground is placed at 1300 and such
    // a ceiling at 3000, so the zone comes out no smaller than it is.
    const double under = floor ? ground.lowFeet : ground.highFeet;
    notes->push_back(which + " " + limit.text + " placed at " + FeetText(limit.feet + under) +
                     " (ground " + FeetText(under) + ")");
    return limit.feet + under;
}

// What makes two zones the same: name, class, limits and outline.
std::string IdentityOf(const ZoneCandidate& candidate) {
    char number[64];
    std::string key =
        candidate.fields.name + '\n' + candidate.fields.word + '\n' + candidate.fields.letter;
    // Limits are compared in whole feet: floors of 1000.2 and 1000.4 count as the same.
    std::snprintf(number, sizeof number, "\n%.0f %.0f", candidate.fields.floorFeet,
                  candidate.fields.ceilingFeet);
    key += number;
    for (const GeoPoint& point : candidate.airspace->outline) {
        // The points are compared byte by byte, so the same outline begun at another vertex is a
        // different zone. This relies on GeoPoint holding plain values without padding.
        key.append(reinterpret_cast<const char*>(&point), sizeof point);
    }
    return key;
}

ZoneCandidate CandidateOf(const Airspace& airspace, const std::string& input,
                          const GroundRange& ground) {
    ZoneCandidate candidate{};
    candidate.airspace = &airspace;
    // The line number makes the name, such as "ZONE120", so unnamed zones on different lines of a
    // file do not pass for duplicates.
    const std::string name =
        airspace.name.empty() ? "ZONE" + std::to_string(airspace.line) : airspace.name;
    candidate.label = input + " line " + std::to_string(airspace.line) + " \"" + name + "\"";
    candidate.notes = airspace.problems;
    candidate.outlineGaps = airspace.outlineGaps;
    char letter = ZoneLetterOf(airspace.classWord, airspace.typeWord);
    if (letter == '\0') {
        letter = 'M';
        candidate.notes.push_back("class \"" + airspace.classWord + "\" written as M");
    }
    candidate.fields.name = name;
    candidate.fields.word = airspace.typeWord.empty() ? airspace.classWord : airspace.typeWord;
    candidate.fields.letter = letter;
    // The floor goes first so that its note stands before the ceiling's.
    candidate.fields.floorFeet = PlacedLimit(airspace.floor, true, ground, &candidate.notes);
    candidate.fields.ceilingFeet = PlacedLimit(airspace.ceiling, false, ground, &candidate.notes);
    return candidate;
}

} // namespace

bool PlaceUnknown(const ZoneCandidate& candidate) {
    // The null test comes first because a standing zone of another file's import has no airspace
    // to look into.
    return candidate.airspace != nullptr && candidate.airspace->outline.size() < 3 &&
           candidate.outlineGaps > 0;
}

std::string FeetText(double feet) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f ft", std::round(feet));
    return text;
}

std::vector<ZoneCandidate> ZoneCandidates(const std::vector<std::vector<Airspace>>& files,
                                          const std::vector<std::string>& inputs,
                                          const FlightChoice& flight, const GroundRange& ground,
                                          std::optional<double> belowFeet, PassedOver* passed) {
    std::vector<ZoneCandidate> candidates;
    std::set<std::string> seen;
    // Measuring a national file takes a while: shown on a terminal.
    std::size_t total = 0;
    for (const std::vector<Airspace>& file : files) {
        total += file.size();
    }
    ProgressLine progress(stderr, "measuring zones");
    std::size_t done = 0;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::vector<std::string> ids = AirspaceIds(files[f]);
        for (std::size_t a = 0; a < files[f].size(); ++a) {
            progress.Update(done++, total);
            const Airspace& airspace = files[f][a];
            ZoneCandidate candidate = CandidateOf(airspace, inputs[f], ground);
            // Taken before the insert, so numbers start at 0 and a duplicate uses none up. Zones
            // dropped for their floor or distance do use one, so the candidates' orders may have
            // gaps.
            candidate.order = static_cast<int>(seen.size());
            candidate.file = f;
            candidate.id = ids[a];
            // Tested first, so a repeated zone counts as a duplicate even when its first copy was
            // passed over for another reason.
            if (!seen.insert(IdentityOf(candidate)).second) {
                ++passed->duplicates;
                continue;
            }
            // A floor exactly at the limit is left out too: 5000 with --below 5000.
            if (belowFeet && candidate.fields.floorFeet >= *belowFeet) {
                ++passed->above;
                continue;
            }
            // Fewer than three points, with boundary records not
            // understood: the zone could lie anywhere, on the route too.
            candidate.distanceMetres =
                PlaceUnknown(candidate) ? 0.0 : OutlineDistanceMetres(flight, airspace.outline);
            if (BeyondRadius(flight, candidate.distanceMetres)) {
                ++passed->beyondRadius;
                continue;
            }
            candidates.push_back(candidate);
        }
    }
    progress.Update(total, total);
    return candidates;
}
