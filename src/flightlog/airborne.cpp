/*
 * Holds the flying flag, which is false at program start.
 */
#include "flightlog/airborne.h"

bool Airborne = false;

void ResetAirborne() {
    Airborne = false;
}
