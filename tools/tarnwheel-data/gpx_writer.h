// GPX 1.1 of recorded flights: one track per flight, a point per position
// with its GPS altitude and time.
#pragma once

#include "flight_record.h"

#include <string>
#include <vector>

std::string GpxOfFlights(const std::vector<std::vector<FlightFix>>& flights);
