#include "earthquake_path.hpp"

#include <cmath>

namespace testing_host {

EarthquakePath make_earthquake_path(std::uint64_t seed, double peak_strain, long duration_steps) {
    return {SplitMix64{seed * 0x9E3779B97F4A7C15ull + 1}, peak_strain, duration_steps};
}

double next_strain(EarthquakePath& path) {
    // Rises over the first tenth of the duration, then decays; repeats, so a
    // run of any length keeps shaking.
    const double t = static_cast<double>(path.step % path.duration_steps) / static_cast<double>(path.duration_steps);
    const double envelope = t < 0.1 ? t * 10.0 : std::exp(-3.0 * (t - 0.1));
    path.strain = path.strain * 0.97 + path.random.symmetric() * (path.peak_strain * 0.12 * envelope);
    ++path.step;
    return path.strain;
}

std::vector<double> earthquake_like_path(std::uint64_t seed, int steps, double peak_strain) {
    EarthquakePath path = make_earthquake_path(seed, peak_strain, steps);
    std::vector<double> strains;
    strains.reserve(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i) strains.push_back(next_strain(path));
    return strains;
}

}  // namespace testing_host
