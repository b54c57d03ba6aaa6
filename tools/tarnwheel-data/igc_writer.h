// IGC of one recorded flight: the A record, the HFDTE date header and one B
// record per position, with the GPS altitude (no pressure altitude: 00000).
#pragma once

#include "flight_record.h"

#include <string>
#include <vector>

std::string IgcOfFlight(const std::vector<FlightFix>& flight);

// The B record of one position, without its line end.
std::string IgcPositionRecord(const FlightFix& fix);
