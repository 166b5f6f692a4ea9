#include "split_mix64.hpp"

namespace testing_host {

std::uint64_t SplitMix64::next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SplitMix64::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

// Both steps are exact, so this is the top 53 bits times 2^-52, minus one.
double SplitMix64::symmetric() { return uniform() * 2.0 - 1.0; }

}  // namespace testing_host
