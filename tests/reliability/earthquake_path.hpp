#pragma once
// An earthquake-like strain path from a fixed seed: a mean-reverting random
// walk under a rise-and-decay envelope, so that it reverses at random, opens
// and closes inner loops of every size and now and then goes beyond its
// largest strain so far. Written here (not std::*_distribution) so that the
// same seed gives the same doubles with every standard library.
#include <cmath>
#include <cstdint>

struct EarthquakePath {
    std::uint64_t rng_state;
    double peak_strain;      // rough largest strain magnitude, as a ratio
    long duration_steps;     // the envelope's time scale
    long step = 0;
    double strain = 0.0;
};

inline EarthquakePath make_earthquake_path(std::uint64_t seed, double peak_strain, long duration_steps) {
    return {seed * 0x9E3779B97F4A7C15ull + 1, peak_strain, duration_steps};
}

// splitmix64, mapped to [-1, 1).
inline double next_uniform(EarthquakePath& path) {
    std::uint64_t z = (path.rng_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

inline double next_strain(EarthquakePath& path) {
    // Rises over the first tenth of the duration, then decays; repeats, so a
    // run of any length keeps shaking.
    const double t = static_cast<double>(path.step % path.duration_steps) / static_cast<double>(path.duration_steps);
    const double envelope = t < 0.1 ? t * 10.0 : std::exp(-3.0 * (t - 0.1));
    path.strain = path.strain * 0.97 + next_uniform(path) * (path.peak_strain * 0.12 * envelope);
    ++path.step;
    return path.strain;
}
