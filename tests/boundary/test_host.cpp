#include "test_host.hpp"

#include <cmath>

namespace testing_host {

const dampmatch::ModelLibrary& library() {
    static const dampmatch::ModelLibrary loaded = dampmatch::load_model_library(DAMPMATCH_LIBRARY_PATH);
    return loaded;
}

OwnedLayer::OwnedLayer(const std::vector<std::string>& texts, double gmax) {
    HostSoilLayer host{};
    host.gmax = gmax;
    layer = dampmatch::create_layer(library(), host, texts);
}

OwnedLayer::OwnedLayer(double gmax) : OwnedLayer(example_texts(), gmax) {}

OwnedLayer::~OwnedLayer() { dampmatch::release_layer(library(), layer); }

std::vector<std::string> example_texts() {
    return dampmatch::format_input_values(dampmatch::example_curve_set());
}

std::vector<double> stresses_along(const OwnedLayer& layer, const std::vector<double>& strains) {
    std::vector<double> stresses;
    stresses.reserve(strains.size());
    for (double strain : strains) stresses.push_back(layer.step(strain));
    return stresses;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same_bits(a[i], b[i])) return false;
    }
    return true;
}

std::uint64_t SplitMix64::next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SplitMix64::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::vector<double> earthquake_like_path(std::uint64_t seed, int steps, double peak_strain) {
    SplitMix64 random{seed};
    struct Wave {
        double amplitude, period, phase;
    };
    std::vector<Wave> waves;
    for (int k = 0; k < 6; ++k) {
        waves.push_back({random.uniform(), 8.0 + 120.0 * random.uniform(), 6.283185307179586 * random.uniform()});
    }
    std::vector<double> path;
    path.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double envelope = std::sin(3.141592653589793 * t) * std::exp(-2.0 * t);
        double sum = 0.0;
        for (const Wave& w : waves) sum += w.amplitude * std::sin(6.283185307179586 * i / w.period + w.phase);
        sum += 0.2 * (random.uniform() - 0.5);
        path.push_back(peak_strain * envelope * sum / 3.0);
    }
    return path;
}

std::vector<double> symmetric_cycles(double amplitude, int cycles, int steps_per_half) {
    std::vector<double> path;
    for (int k = 1; k <= steps_per_half; ++k) path.push_back(amplitude * k / steps_per_half);
    for (int c = 0; c < cycles; ++c) {
        for (int k = 1; k <= steps_per_half; ++k) path.push_back(amplitude - 2.0 * amplitude * k / steps_per_half);
        for (int k = 1; k <= steps_per_half; ++k) path.push_back(-amplitude + 2.0 * amplitude * k / steps_per_half);
    }
    return path;
}

}  // namespace testing_host
