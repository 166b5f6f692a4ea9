#pragma once
// An earthquake-like strain path from a fixed seed: a mean-reverting random
// walk under a rise-and-decay envelope, so that it reverses at random, opens
// and closes inner loops of every size and now and then goes beyond its
// largest strain so far. Drawn step by step, so a run may be as long as it
// likes without holding the path.
#include <cstdint>
#include <vector>

#include "split_mix64.hpp"

namespace testing_host {

struct EarthquakePath {
    SplitMix64 random;
    double peak_strain;   // rough largest strain magnitude, as a ratio
    long duration_steps;  // the envelope's time scale
    long step = 0;
    double strain = 0.0;
};

EarthquakePath make_earthquake_path(std::uint64_t seed, double peak_strain, long duration_steps);

double next_strain(EarthquakePath& path);

// The first `steps` strains of a path whose envelope lasts just as long.
std::vector<double> earthquake_like_path(std::uint64_t seed, int steps, double peak_strain);

}  // namespace testing_host
