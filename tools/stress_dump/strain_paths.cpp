#include "strain_paths.hpp"

#include <cstdint>
#include <utility>

namespace dampmatch {
namespace {

void add_segment(std::vector<StrainStep>& steps, double from, double to, int count) {
    for (int i = 1; i <= count; ++i) steps.push_back({{from + (to - from) * i / count}});
}

// Straight segments between turning points, starting at zero strain.
StrainPath through_turning_points(std::string name, const std::vector<double>& turns, int steps_per_segment) {
    StrainPath path{std::move(name), {}};
    double from = 0.0;
    for (double to : turns) {
        add_segment(path.steps, from, to, steps_per_segment);
        from = to;
    }
    return path;
}

// Symmetric triangle cycles whose amplitude changes by `factor` per cycle.
StrainPath cycles(std::string name, double first_amplitude, double factor, int count) {
    std::vector<double> turns;
    double amplitude = first_amplitude;
    for (int i = 0; i < count; ++i) {
        turns.push_back(amplitude);
        turns.push_back(-amplitude);
        amplitude *= factor;
    }
    turns.push_back(0.0);
    return through_turning_points(std::move(name), turns, 24);
}

// 64-bit linear congruential generator, uniform in [-1, 1).
struct NoiseSource {
    std::uint64_t state;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(static_cast<std::int64_t>(state >> 11) - (std::int64_t{1} << 52)) /
               static_cast<double>(std::int64_t{1} << 52);
    }
};

// Rises over the first tenth, holds until 0.4, then decays quadratically.
double envelope(double t) {
    if (t < 0.1) return t / 0.1;
    if (t < 0.4) return 1.0;
    const double rest = (1.0 - t) / 0.6;
    return rest * rest;
}

// Noise through a lightly damped oscillator (semi-implicit Euler), under an
// envelope: a strain history with many irregular reversals and nested loops.
// Each step first tries an overshoot, as a host iterating on a step does.
StrainPath earthquake_like(std::string name, std::uint64_t seed, double peak_strain, int count) {
    NoiseSource noise{seed};
    const double dt = 0.005;
    const double omega = 12.0;
    const double zeta = 0.05;
    std::vector<double> response;
    double displacement = 0.0;
    double velocity = 0.0;
    double largest = 0.0;
    for (int i = 0; i < count; ++i) {
        const double force = envelope(static_cast<double>(i) / count) * noise.next();
        velocity += (force - 2.0 * zeta * omega * velocity - omega * omega * displacement) * dt;
        displacement += velocity * dt;
        response.push_back(displacement);
        const double magnitude = displacement < 0.0 ? -displacement : displacement;
        if (magnitude > largest) largest = magnitude;
    }
    StrainPath path{std::move(name), {}};
    double previous = 0.0;
    for (double value : response) {
        const double strain = value / largest * peak_strain;
        path.steps.push_back({{strain + (strain - previous) * 0.5, strain}});
        previous = strain;
    }
    return path;
}

}  // namespace

std::vector<StrainPath> comparison_strain_paths() {
    std::vector<StrainPath> paths;
    paths.push_back(through_turning_points("monotone_positive", {0.05}, 400));
    paths.push_back(through_turning_points("monotone_negative", {-0.05}, 400));
    paths.push_back(cycles("growing_cycles", 1e-6, 1.5, 24));
    paths.push_back(cycles("decaying_cycles", 0.02, 0.7, 24));
    paths.push_back(through_turning_points(
        "nested_loops",
        {0.004, -0.001, 0.002, 0.0005, 0.0015, 0.001, 0.0018, -0.003, 0.0025, -0.0005, 0.001,
         0.0002, 0.0035, 0.005, -0.002, 0.0001, -0.0015, -0.0006, -0.004, -0.0055, 0.0},
        30));
    paths.push_back(earthquake_like("earthquake_small", 20240611, 0.0005, 3000));
    paths.push_back(earthquake_like("earthquake_strong", 77, 0.008, 3000));
    return paths;
}

}  // namespace dampmatch
