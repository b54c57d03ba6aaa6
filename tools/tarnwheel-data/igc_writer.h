// IGC of one recorded flight: the A record, the HFDTE date header and one B
// record per position, with the GPS altitude (no pressure altitude: 00000).
#pragma once

#include "flight_record.h"

#include <string>
#include <vector>

std::string IgcOfFlight(const std::vector<FlightFix>& flight);

// The records before the positions (A record, HFDTE of the first fix's
// date, the receiver header), each with its line end.
std::string IgcFirstRecords(const FlightFix* first);

// The B record of one position, without its line end.
std::string IgcPositionRecord(const FlightFix& fix);
