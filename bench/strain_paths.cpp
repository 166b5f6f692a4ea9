#include "strain_paths.hpp"

namespace bench_paths {

std::vector<double> earthquake(std::size_t count) {
    std::uint64_t state = 20240611;
    const auto symmetric = [&state] {  // splitmix64 mapped to [-1, 1)
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-52 - 1.0;
    };
    std::vector<double> strains;
    double strain = 0.0;
    double velocity = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        velocity = velocity * 0.85 - strain * 0.08 + symmetric() * 0.0006;
        strain = strain + velocity;
        strains.push_back(strain);
    }
    return strains;
}

std::vector<double> decaying_oscillation(double first, double last, std::size_t depth) {
    std::vector<double> strains{first};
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

}  // namespace bench_paths
