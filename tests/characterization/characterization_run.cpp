#include "characterization_run.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "split_mix64.hpp"
#include "strain_path_shapes.hpp"

namespace characterization {
namespace {

using testing_host::SplitMix64;

struct CurveSet {
    const char* name;
    double gmax;
    std::vector<double> values;
};

std::vector<CurveSet> curve_sets() {
    const std::vector<double>& example = dampmatch::example_curve_set();
    std::vector<double> zero_first = example;
    zero_first[0] = 0.0;
    std::vector<double> high_damping = example;
    // Damping well above the bound up to which branch stresses stay monotone.
    const double damping[15] = {1, 1.2, 2, 3, 5, 8, 11, 15, 21, 28, 33, 38, 42, 45, 48};
    for (int i = 0; i < 15; ++i) high_damping[30 + i] = damping[i];
    // Strains, ratios and damping of its own, G/Gmax below 1 from the first
    // point: rounding in the spline that cancels on the example's curves, whose
    // first interval is a straight line of slope 1, shows here.
    const std::vector<double> other_strains = {
        0.00015, 0.0004, 0.0012, 0.0025, 0.006, 0.013, 0.025, 0.045, 0.08, 0.15, 0.27, 0.45, 0.8, 1.5, 4,
        0.985, 0.97, 0.93, 0.88, 0.8, 0.71, 0.62, 0.53, 0.42, 0.3, 0.23, 0.16, 0.11, 0.08, 0.04,
        0.9, 1.1, 1.6, 2.2, 3.3, 4.7, 6.2, 7.9, 10.2, 13.1, 15.8, 18.3, 20.6, 22.4, 23.9};
    // New sets go last, so the lines of the sets before them stay as recorded.
    return {{"example", 60000.0, example},
            {"first_strain_zero", 1.0, zero_first},
            {"high_damping", 2.5e7, high_damping},
            {"other_strains", 45000.0, other_strains}};
}

// A smooth periodic wave of period 1 and amplitude 1 from two parabolas.
double wave(double phase) {
    const double p = phase - static_cast<double>(static_cast<long long>(phase));
    if (p < 0.5) return 16.0 * p * (0.5 - p);
    return -16.0 * (p - 0.5) * (1.0 - p);
}

struct Path {
    const char* name;
    std::vector<double> strains;
};

std::vector<double> monotone() {
    std::vector<double> s;
    double x = 1e-7;
    for (int i = 0; i < 100; ++i, x = x * 1.15) s.push_back(x);  // up to about 0.1, past the last point
    return s;
}

std::vector<double> cycles(double first_amplitude, double factor, int count) {
    std::vector<double> s;
    double amplitude = first_amplitude;
    for (int c = 0; c < count; ++c, amplitude = amplitude * factor) {
        for (int k = 1; k <= 20; ++k) s.push_back(amplitude * wave(static_cast<double>(k) / 20.0));
    }
    return s;
}

// A slowly decaying oscillation about an offset opens one inner loop per half
// cycle; a final large excursion closes them all at once.
std::vector<double> nested() {
    std::vector<double> s;
    double amplitude = 0.004;
    for (int c = 0; c < 14; ++c, amplitude = amplitude * 0.82) {
        for (int k = 1; k <= 12; ++k) s.push_back(0.003 + amplitude * wave(static_cast<double>(k) / 12.0));
    }
    for (int k = 1; k <= 12; ++k) s.push_back(0.003 + 0.003 * static_cast<double>(k) / 3.0 - 0.003);
    for (int k = 1; k <= 12; ++k) s.push_back(0.012 - 0.002 * static_cast<double>(k));
    return s;
}

// Filtered noise that rises, holds and dies away.
std::vector<double> earthquake() {
    std::vector<double> envelope;
    for (int i = 0; i < 400; ++i) {
        envelope.push_back(i < 80 ? static_cast<double>(i) / 80.0 : (i < 240 ? 1.0 : static_cast<double>(400 - i) / 160.0));
    }
    return testing_host::filtered_noise(20240611, envelope);
}

// Reversal points, the largest strain so far and its mirror hit exactly again.
std::vector<double> revisits() {
    const double a = 0.002, b = 0.0005, c = 0.0012, d = -0.0007;
    return {0.001, a, b, c, b, c, a, -0.001, -a, d, b, d, b, -a, a, c, d, c, d, a, 0.0025,
            -0.0025, 0.0025, 0.0011, 0.0011, -0.0025, -0.003, 0.003, -0.003};
}

std::vector<double> zero_increments() {
    return {0.0, 0.0, 0.0005, 0.0005, 0.0005, 0.001, 0.001, 0.0002, 0.0002, -0.0004, -0.0004,
            -0.0004, 0.0003, 0.0003, 0.001, 0.001, 0.0, 0.0, -0.001, -0.001, -0.0015, -0.0015};
}

std::vector<Path> paths() {
    return {{"monotone", monotone()},
            {"growing_cycles", cycles(1e-5, 1.6, 12)},
            {"decaying_cycles", cycles(0.02, 0.7, 12)},
            {"nested_loops", nested()},
            {"earthquake", earthquake()},
            {"revisits", revisits()},
            {"zero_increments", zero_increments()}};
}

std::string describe(char call, std::int32_t result, const LayerState* state) {
    std::uint64_t words[8];
    std::memcpy(words, state, sizeof words);
    char text[256];
    int n = std::snprintf(text, sizeof text, "%c %" PRId32, call, result);
    for (std::uint64_t word : words) n += std::snprintf(text + n, sizeof text - n, " %" PRIx64, word);
    return text;
}

void drive(const dampmatch::ModelLibrary& library, const CurveSet& set, const Path& path,
           std::vector<std::string>& lines) {
    lines.push_back(std::string("# ") + set.name + " " + path.name);
    dampmatch::HostLayer layer = dampmatch::create_layer(library, set.gmax, set.values);
    // Host words that iteration must carry along and the update leave alone.
    const std::uint64_t prefix[2][3] = {{0x11, 0x2200, 0x330000}, {0x44, 0x5500, 0x660000}};
    std::memcpy(dampmatch::header_of(layer.accepted).host_prefix, prefix[0], sizeof prefix[0]);
    std::memcpy(dampmatch::header_of(layer.trial).host_prefix, prefix[1], sizeof prefix[1]);
    SplitMix64 random{0x5EED0000u + lines.size()};
    double accepted = 0.0;
    for (double strain : path.strains) {
        const int discarded = static_cast<int>(random.next() % 3);  // 1 to 3 trials per step
        for (int t = 0; t < discarded; ++t) {
            // A miss around the step: overshoot, undershoot, or no increment at all.
            const std::uint64_t kind = random.next() % 4;
            const double miss = kind == 0 ? accepted : strain + (strain - accepted) * random.symmetric();
            const std::int32_t result = dampmatch::trial(library, layer, miss).branch_changed;
            lines.push_back(describe('u', result, layer.trial));
            // Only the lowest 8 bits of the flag count.
            const LayerState* written = library.iteration(layer.trial, layer.accepted, t == 0 ? 0 : 0x300);
            lines.push_back(describe('d', written == layer.trial, layer.trial));
        }
        const std::int32_t result = dampmatch::trial(library, layer, strain).branch_changed;
        lines.push_back(describe('u', result, layer.trial));
        const LayerState* written = library.iteration(layer.trial, layer.accepted, discarded == 1 ? 0x101 : 1);
        lines.push_back(describe('a', written == layer.accepted, layer.accepted));
        accepted = strain;
    }
    dampmatch::release_layer(library, layer);
}

// First loading at many strains of no particular kind, one trial and one
// accept each, recording the stress alone: the backbone's cubic is evaluated
// at points the paths above never reach, where a regrouped product changes
// the last bits of a few stresses only.
void first_loading(const dampmatch::ModelLibrary& library, const CurveSet& set, std::vector<std::string>& lines) {
    lines.push_back(std::string("# ") + set.name + " dense_first_loading");
    dampmatch::HostLayer layer = dampmatch::create_layer(library, set.gmax, set.values);
    const int count = 6000;
    const double first = 1e-7, last = 0.05;  // past the last point of every set
    for (int k = 0; k < count; ++k) {
        const double strain = first * std::pow(last / first, static_cast<double>(k) / (count - 1));
        const double stress = dampmatch::trial(library, layer, strain).stress;
        dampmatch::accept(library, layer);
        std::uint64_t bits;
        std::memcpy(&bits, &stress, sizeof bits);
        char text[32];
        std::snprintf(text, sizeof text, "s %" PRIx64, bits);
        lines.push_back(text);
    }
    dampmatch::release_layer(library, layer);
}

}  // namespace

std::vector<std::string> record_history(const dampmatch::ModelLibrary& library) {
    std::vector<std::string> lines;
    for (const CurveSet& set : curve_sets()) {
        for (const Path& path : paths()) drive(library, set, path, lines);
    }
    // After every path of every set, so that the lines before stay as recorded.
    for (const CurveSet& set : curve_sets()) first_loading(library, set, lines);
    return lines;
}

}  // namespace characterization
