// The airspaces of the files read, as zones the import may write: each
// named by its file and line, its class letter and its limits placed on the
// safe side, its distance to the flight; duplicates, zones above --below and
// zones beyond --radius counted and passed over.
#pragma once

#include "flight_choice.h"
#include "openair_reader.h"
#include "source_state.h"
#include "zone_line.h"

#include <optional>
#include <string>
#include <vector>

// The ground under AGL limits: LOW under floors, HIGH under ceilings. With
// no ground known an AGL ceiling could lie anywhere above the floor: it is
// written unlimited.
struct GroundRange {
    double lowFeet;
    double highFeet;
    std::string origin; // where the values came from, for the summary
    bool known = true;  // false: HIGH is not known, AGL ceilings unlimited
};

// One airspace of one file, with what the import makes of it.
struct ZoneCandidate {
    int order;                // of the zones of all files as read; of zones.txt when standing
    const Airspace* airspace; // null for a zone another file's import wrote, standing
    std::size_t file;         // of the files read
    std::string id;           // as its file knows it, unique in the file
    int record;               // of its file in the import state
    const StandingLine* standing;
    std::string label; // FILE line N "NAME": how every message names it
    ZoneFields fields;
    std::vector<std::string> notes; // named only when the zone is written
    int outlineGaps;                // boundary records not understood
    double distanceMetres;          // from its outline to the flight; 0 when unknown
    ZoneLine line;                  // once laid out
};

// What the choice passed over, by reason.
struct PassedOver {
    int duplicates = 0;   // the same name, class, limits and outline as one read before
    int above = 0;        // floor at or above --below
    int beyondRadius = 0; // farther than --radius from the flight
};

// The zones of the files (files[i] read from inputs[i]) in the order read,
// each once, without those the options leave out.
std::vector<ZoneCandidate> ZoneCandidates(const std::vector<std::vector<Airspace>>& files,
                                          const std::vector<std::string>& inputs,
                                          const FlightChoice& flight, const GroundRange& ground,
                                          std::optional<double> belowFeet, PassedOver* passed);

// Whether a zone's boundary is too little understood to say where it lies:
// fewer than three points read and records not understood. Its distance is
// 0, so that near a route it is named.
bool PlaceUnknown(const ZoneCandidate& candidate);

// "4500 ft", as the notes and summaries write feet.
std::string FeetText(double feet);
