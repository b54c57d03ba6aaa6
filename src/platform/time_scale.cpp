/*
 * Keeps the process-wide clock divisor; zero, negative and non-finite values become 1.
 */
#include "platform/time_scale.h"

#include <cmath>

namespace {

double Scale = 1.0;

} // namespace

void SetPlatformTimeScale(double k) {
    Scale = std::isfinite(k) && k > 0.0 ? k : 1.0;
}

double PlatformTimeScale() {
    return Scale;
}
