#pragma once
#include <cstdint>

// +1, -1, or 0 for either zero and for NaN (every comparison with NaN is false).
inline std::int32_t sign_of(double x) {
    if (x > 0.0) return 1;
    if (x < 0.0) return -1;
    return 0;
}
