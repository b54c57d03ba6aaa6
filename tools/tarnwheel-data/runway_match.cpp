#include "runway_match.h"

#include <cmath>

namespace {

struct Choice {
    const SurveyedRunway* runway = nullptr;
    double metres = 0.0; // from the airfield's position
};

// The longer runway; of two as long the nearer.
void KeepBetter(const SurveyedRunway& runway, double metres, Choice* best) {
    if (best->runway == nullptr || runway.lengthFeet > best->runway->lengthFeet ||
        (runway.lengthFeet == best->runway->lengthFeet && metres < best->metres)) {
        *best = Choice{&runway, metres};
    }
}

// A runway serves both ways: its heading and the reverse count alike.
bool HeadingFits(const SurveyedRunway& runway, std::optional<double> direction) {
    if (!direction) {
        return true;
    }
    const double apart = std::fabs(std::remainder(runway.heading - *direction, 180.0));
    return apart <= HeadingMatchDegrees;
}

} // namespace

RunwayMatch MatchRunway(const RunwayTable& table, const std::string& code, GeoPoint position,
                        std::optional<double> direction) {
    // Codes are reused far apart, so the code counts only near the position.
    const auto airport = code.empty() ? table.byAirport.end() : table.byAirport.find(code);
    if (airport != table.byAirport.end()) {
        Choice best;
        for (const int index : airport->second) {
            const SurveyedRunway& runway = table.runways[static_cast<std::size_t>(index)];
            const double metres = DistanceMetres(position, runway.middle);
            if (metres <= CodeMatchMetres) {
                KeepBetter(runway, metres, &best);
            }
        }
        if (best.runway != nullptr) {
            return RunwayMatch{RunwayMatchKind::Code, best.runway};
        }
    }
    // The nearest fitting runway names the airport; of that airport's
    // fitting runways the longest.
    const SurveyedRunway* nearest = nullptr;
    double nearestMetres = PositionMatchMetres;
    std::vector<std::pair<const SurveyedRunway*, double>> fitting;
    for (const int index : RunwaysAround(table, position, PositionMatchMetres)) {
        const SurveyedRunway& runway = table.runways[static_cast<std::size_t>(index)];
        const double metres = DistanceMetres(position, runway.middle);
        if (metres > PositionMatchMetres || !HeadingFits(runway, direction)) {
            continue;
        }
        fitting.emplace_back(&runway, metres);
        if (metres <= nearestMetres) {
            nearest = &runway;
            nearestMetres = metres;
        }
    }
    if (nearest == nullptr) {
        return RunwayMatch{RunwayMatchKind::None, nullptr};
    }
    Choice best;
    for (const auto& [runway, metres] : fitting) {
        // A runway without airport ident stands alone.
        if (runway == nearest ||
            (!nearest->airport.empty() && runway->airport == nearest->airport)) {
            KeepBetter(*runway, metres, &best);
        }
    }
    return RunwayMatch{RunwayMatchKind::Position, best.runway};
}

const SurveyedRunway* LongestRunwayOf(const RunwayTable& table, const std::string& ident) {
    const auto airport = table.byAirport.find(ident);
    if (airport == table.byAirport.end()) {
        return nullptr;
    }
    Choice best;
    for (const int index : airport->second) {
        KeepBetter(table.runways[static_cast<std::size_t>(index)], 0.0, &best);
    }
    return best.runway;
}
