// Float to integer conversion as the system uses it everywhere: truncation
// towards zero. Values derived from received or loaded data can be anything,
// so the conversion saturates at the 32-bit limits and NaN gives 0 instead of
// being undefined.
#pragma once

#include <cstdint>

inline std::int32_t TruncateToInt(double value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

// A pixel coordinate moved by a few pixels; saturates, since a coordinate
// from a far-off point may lie at the 32-bit limits.
inline std::int32_t OffsetPixel(std::int32_t pixel, int offset) {
    const std::int64_t moved = std::int64_t{pixel} + offset;
    if (moved > INT32_MAX) {
        return INT32_MAX;
    }
    if (moved < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(moved);
}
