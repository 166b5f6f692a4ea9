#include "strain_path_shapes.hpp"

#include "split_mix64.hpp"

namespace testing_host {

std::vector<double> symmetric_cycles(double amplitude, int cycles, int steps_per_half) {
    std::vector<double> path;
    for (int k = 1; k <= steps_per_half; ++k) path.push_back(amplitude * k / steps_per_half);
    for (int c = 0; c < cycles; ++c) {
        for (int k = 1; k <= steps_per_half; ++k) path.push_back(amplitude - 2.0 * amplitude * k / steps_per_half);
        for (int k = 1; k <= steps_per_half; ++k) path.push_back(-amplitude + 2.0 * amplitude * k / steps_per_half);
    }
    return path;
}

std::vector<double> decaying_oscillation(double first, double last, std::size_t depth) {
    std::vector<double> strains{first};
    if (depth == 0) return strains;
    const double shrink = (first - last) / static_cast<double>(depth);
    double amplitude = first;
    for (std::size_t k = 1; k <= depth; ++k) {
        amplitude = amplitude - shrink;
        strains.push_back(k % 2 == 1 ? -amplitude : amplitude);
    }
    return strains;
}

std::vector<double> small_cycle(double peak, double fraction, int steps) {
    std::vector<double> strains;
    const double drop = peak * fraction;
    for (int k = 1; k <= steps; ++k) strains.push_back(peak - drop * k / steps);
    for (int k = steps - 1; k >= 1; --k) strains.push_back(peak - drop * k / steps);
    strains.push_back(peak);
    return strains;
}

std::vector<double> filtered_noise(std::uint64_t seed, const std::vector<double>& envelope) {
    SplitMix64 random{seed};
    std::vector<double> strains;
    strains.reserve(envelope.size());
    double strain = 0.0;
    double velocity = 0.0;
    for (double scale : envelope) {
        velocity = velocity * 0.85 - strain * 0.08 + random.symmetric() * 0.0006 * scale;
        strain = strain + velocity;
        strains.push_back(strain);
    }
    return strains;
}

}  // namespace testing_host
