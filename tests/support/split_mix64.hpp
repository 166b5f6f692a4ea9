#pragma once
// Reproducible pseudo-random numbers: the same sequence from every compiler,
// standard library and platform (no std::*_distribution).
#include <cstdint>

namespace testing_host {

// splitmix64.
struct SplitMix64 {
    std::uint64_t state;
    std::uint64_t next();
    double uniform();    // [0, 1)
    double symmetric();  // [-1, 1)
};

}  // namespace testing_host
