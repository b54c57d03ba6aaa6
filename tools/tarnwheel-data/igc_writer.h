// IGC of one recorded flight: the A record, the HFDTE date header, the
// pilot, glider type and glider id (blank when not known), and one B record
// per position, with the GPS altitude (no pressure altitude: 00000).
#pragma once

#include "flight_record.h"
#include "igc_header.h"

#include <string>
#include <vector>

// The records before the positions (A record, HFDTE of the first fix's
// date, pilot, glider type and glider id, the receiver header), each with
// its line end. The header's values must pass IsIgcHeaderValue.
std::string IgcFirstRecords(const FlightFix* first, const IgcHeader& header);

// The B record of one position, without its line end.
std::string IgcPositionRecord(const FlightFix& fix);
