// Which surveyed runway an airfield of a waypoint file has: by its code
// when that airport lies where the file says, else by position and
// direction; of the candidates the longest.
#pragma once

#include "runway_table.h"

#include <optional>
#include <string>

// The code's airport counts when one of its runways lies this near.
inline constexpr double CodeMatchMetres = 5000.0;
// Without the code: the nearest runway middle within this distance...
inline constexpr double PositionMatchMetres = 2000.0;
// ...whose direction (either way along it) differs by at most this.
inline constexpr double HeadingMatchDegrees = 20.0;

enum class RunwayMatchKind { None, Code, Position };

struct RunwayMatch {
    RunwayMatchKind kind;
    const SurveyedRunway* runway; // null for None
};

// The runway of an airfield with the given code (may be empty), position
// and runway direction (degrees true, when the file gives one).
RunwayMatch MatchRunway(const RunwayTable& table, const std::string& code, GeoPoint position,
                        std::optional<double> direction);

// The longest surveyed runway of an airport, or null.
const SurveyedRunway* LongestRunwayOf(const RunwayTable& table, const std::string& ident);
