// The flying flag: set at take-off, cleared at landing.
#pragma once

extern bool Airborne;

void ResetAirborne();
