/*
 * Bounds what a reader keeps while it goes through a file. BeginOpenAirAirspace must run before a
 * new airspace is added, HoldOpenAir after each record, and AddOpenAirCounts once at the end, when
 * the counts are final. The gate is told a problem's airspace index and its place there, so the
 * airspaces must keep their order in between.
 */
#include "openair_holding.h"

#include "text_fields.h"

std::string KeptOpenAirName(const std::string& text) {
    return CutAtCharacter(text, MaxOpenAirNameBytes);
}

std::string OpenAirTooMuch(std::size_t airspaces, std::size_t points, const std::string& held) {
    if (airspaces <= MaxOpenAirAirspaces && points <= MaxOpenAirPoints) {
        return "";
    }
    return "more than " +
           (airspaces > MaxOpenAirAirspaces
                ? std::to_string(MaxOpenAirAirspaces) + " airspaces"
                : std::to_string(MaxOpenAirPoints) + " boundary points") +
           held + ", more than one import takes; import the country you fly";
}

bool HoldOpenAir(std::vector<Airspace>& airspaces, OpenAirHolding* holding, InputLines& lines) {
    if (airspaces.empty()) {
        return true;
    }
    Airspace& airspace = airspaces.back();
    while (airspace.problems.size() > holding->problemsSeen) {
        const std::size_t at = holding->problemsSeen;
        // A dropped problem is erased and the next one slides into its place, so the index
        // advances only for one let through.
        if (holding->gate.Pass(airspace.problems[at], airspaces.size() - 1, at)) {
            ++holding->problemsSeen;
        } else {
            airspace.problems.erase(airspace.problems.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    // The outline being read is not yet in pointsDone, so it is added here.
    const std::string tooMuch =
        OpenAirTooMuch(airspaces.size(), holding->pointsDone + airspace.outline.size(), "");
    if (!tooMuch.empty()) {
        lines.Stop(tooMuch);
        return false;
    }
    return true;
}

void BeginOpenAirAirspace(std::vector<Airspace>& airspaces, OpenAirHolding* holding) {
    if (!airspaces.empty()) {
        airspaces.back().outline.shrink_to_fit();
        holding->pointsDone += airspaces.back().outline.size();
    }
    holding->problemsSeen = 0;
}

void AddOpenAirCounts(std::vector<Airspace>& airspaces, const MessageGate& gate) {
    for (const MessageGate::Overflow& overflow : gate.Overflows()) {
        std::vector<std::string>& problems = airspaces[overflow.owner].problems;
        problems.insert(problems.begin() + static_cast<std::ptrdiff_t>(overflow.at + 1),
                        overflow.count);
    }
}
