#include "runway_match.h"

#include <cmath>

namespace {

bool Longer(const SurveyedRunway* candidate, const SurveyedRunway* best) {
    return best == nullptr || candidate->lengthFeet > best->lengthFeet;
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
        const SurveyedRunway* best = nullptr;
        for (const int index : airport->second) {
            const SurveyedRunway& runway = table.runways[static_cast<std::size_t>(index)];
            if (DistanceMetres(position, runway.middle) <= CodeMatchMetres &&
                Longer(&runway, best)) {
                best = &runway;
            }
        }
        if (best != nullptr) {
            return RunwayMatch{RunwayMatchKind::Code, best};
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
    const SurveyedRunway* best = nullptr;
    for (const auto& [runway, metres] : fitting) {
        if (runway->airport == nearest->airport && Longer(runway, best)) {
            best = runway;
        }
    }
    return RunwayMatch{RunwayMatchKind::Position, best};
}

const SurveyedRunway* LongestRunwayOf(const RunwayTable& table, const std::string& ident) {
    const auto airport = table.byAirport.find(ident);
    if (airport == table.byAirport.end()) {
        return nullptr;
    }
    const SurveyedRunway* best = nullptr;
    for (const int index : airport->second) {
        const SurveyedRunway& runway = table.runways[static_cast<std::size_t>(index)];
        if (Longer(&runway, best)) {
            best = &runway;
        }
    }
    return best;
}
