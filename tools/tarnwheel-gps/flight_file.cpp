/*
 * Formats the whole plan in one pass with no pacing, the sample's index serving as clock offset,
 * outage second and fix second alike.
 */
#include "flight_file.h"

bool WriteFlight(const std::vector<FlightSample>& plan, const FlySettings& settings,
                 std::FILE* file) {
    for (std::size_t second = 0; second < plan.size(); ++second) {
        const int s = static_cast<int>(second);
        const std::string burst =
            ReceiverBurst(plan[second], settings.startUtc + static_cast<std::time_t>(second), s,
                          InOutage(settings, s), settings);
        if (!burst.empty() && std::fwrite(burst.data(), 1, burst.size(), file) != burst.size()) {
            return false;
        }
    }
    // Buffered bytes may fail only here.
    return std::fflush(file) == 0;
}
