// A planned flight written into a file at once, as the receiver would send
// it second by second: a log to replay or render.
#pragma once

#include "fly.h"

#include <cstdio>
#include <vector>

// Every second's burst of the flight, the receiver's clock running from
// settings.startUtc; waiting and holding play no part. False on a write
// error.
bool WriteFlight(const std::vector<FlightSample>& plan, const FlySettings& settings,
                 std::FILE* file);
