// The example profile under a minute of strong shaking, as in a long
// analysis: two runs give the same results bit for bit, and the heap holds
// what it held before once the results are gone, flat while the steps run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/site_analysis.hpp"
#include "heap_counter.hpp"
#include "motion/motion_reading.hpp"
#include "profile/profile_reading.hpp"
#include "test_host.hpp"
#include "test_motions.hpp"

namespace {

using dampmatch_site::SiteResults;

// A minute of stationary broadband shaking, scaled to 0.8 g. Stationary, so
// the soils keep closing their loops and the model's memory stays as shallow
// as the shaking; a decaying coda would nest loops by design. (About 1 s here,
// 2 s under AddressSanitizer, 4 s under ThreadSanitizer.)
dampmatch_site::Motion minute_at_0_8g() {
    dampmatch_site::Motion motion = site_testing::stationary_noise_motion(7, 12001);
    dampmatch_site::scale_to_pga(motion, 0.8);
    return motion;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_bits(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || same_bits(*a, *b));
}

// Every number and text of two results, but the run time; the name of the
// first that differs, or "".
std::string first_difference(const SiteResults& a, const SiteResults& b) {
    const std::pair<const char*, std::pair<const std::vector<double>*, const std::vector<double>*>> arrays[] = {
        {"input_accel_g", {a.surface.input_accel_g.get(), b.surface.input_accel_g.get()}},
        {"surface_accel_g", {&a.surface.surface_accel_g, &b.surface.surface_accel_g}},
        {"surface_velocity_m_s", {&a.surface.surface_velocity_m_s, &b.surface.surface_velocity_m_s}},
        {"surface_displacement_m", {&a.surface.surface_displacement_m, &b.surface.surface_displacement_m}},
        {"period_s", {&a.spectra.period_s, &b.spectra.period_s}},
        {"input_psa_g", {&a.spectra.input_psa_g, &b.spectra.input_psa_g}},
        {"surface_psa_g", {&a.spectra.surface_psa_g, &b.spectra.surface_psa_g}},
        {"spectral ratio", {&a.spectra.ratio, &b.spectra.ratio}},
        {"frequency_hz", {&a.amplification.frequency_hz, &b.amplification.frequency_hz}},
        {"amplification", {&a.amplification.ratio, &b.amplification.ratio}},
        {"amplification theory", {&a.amplification.theory, &b.amplification.theory}},
        {"loops strain", {&a.loops->strain_percent, &b.loops->strain_percent}},
        {"loops stress", {&a.loops->stress_kpa, &b.loops->stress_kpa}},
    };
    if (!same_bits(a.surface.dt_s, b.surface.dt_s)) return "time step";
    for (const auto& [name, pair] : arrays) {
        if (!same_bits(*pair.first, *pair.second)) return name;
    }
    if (a.sublayers.size() != b.sublayers.size()) return "sublayer count";
    for (std::size_t j = 0; j < a.sublayers.size(); ++j) {
        const dampmatch_site::SublayerResult& x = a.sublayers[j];
        const dampmatch_site::SublayerResult& y = b.sublayers[j];
        const bool same = x.layer_index == y.layer_index && same_bits(x.depth_m, y.depth_m) &&
                          same_bits(x.thickness_m, y.thickness_m) && same_bits(x.vs_m_s, y.vs_m_s) &&
                          same_bits(x.max_strain_percent, y.max_strain_percent) &&
                          same_bits(x.max_stress_kpa, y.max_stress_kpa) && same_bits(x.pga_g, y.pga_g) &&
                          same_bits(x.max_displacement_m, y.max_displacement_m) &&
                          same_bits(x.effective_strain_percent, y.effective_strain_percent) &&
                          same_bits(x.g_gmax, y.g_gmax) && same_bits(x.damping_percent, y.damping_percent) &&
                          same_bits(x.mean_stress_kpa, y.mean_stress_kpa);
        if (!same) return "sublayer " + std::to_string(j + 1);
    }
    if (a.layers.size() != b.layers.size()) return "layer count";
    for (std::size_t i = 0; i < a.layers.size(); ++i) {
        const dampmatch_site::LayerResult& x = a.layers[i];
        const dampmatch_site::LayerResult& y = b.layers[i];
        const bool same = x.name == y.name && same_bits(x.top_m, y.top_m) && same_bits(x.bottom_m, y.bottom_m) &&
                          same_bits(x.max_strain_percent, y.max_strain_percent) &&
                          same_bits(x.max_stress_kpa, y.max_stress_kpa) && same_bits(x.pga_g, y.pga_g) &&
                          x.curves == y.curves && same_bits(x.mean_stress_kpa, y.mean_stress_kpa);
        if (!same) return "layer " + std::to_string(i + 1);
    }
    const dampmatch_site::RunStatistics& s = a.statistics;
    const dampmatch_site::RunStatistics& t = b.statistics;
    if (s.sublayers != t.sublayers || s.steps != t.steps || !same_bits(s.dt_s, t.dt_s) ||
        s.newton_iterations != t.newton_iterations || s.max_iterations_per_step != t.max_iterations_per_step ||
        s.split_steps != t.split_steps || s.equivalent_linear_iterations != t.equivalent_linear_iterations ||
        !same_bits(s.largest_change_percent, t.largest_change_percent) ||
        !same_bits(s.mean_iterations_per_step, t.mean_iterations_per_step) ||
        !same_bits(s.effective_strain_ratio, t.effective_strain_ratio) ||
        s.equivalent_linear_converged != t.equivalent_linear_converged) {
        return "statistics";
    }
    if (!same_bits(a.input_pga_g, b.input_pga_g) || !same_bits(a.surface_pga_g, b.surface_pga_g) ||
        !same_bits(a.largest_strain_percent, b.largest_strain_percent) ||
        !same_bits(a.largest_strain_depth_m, b.largest_strain_depth_m) ||
        !same_bits(a.loops->depth_m, b.loops->depth_m)) {
        return "summary";
    }
    if (a.method != b.method || a.profile_source != b.profile_source || a.motion_name != b.motion_name ||
        !same_bits(a.motion_scale, b.motion_scale) || a.warnings != b.warnings) {
        return "descriptions";
    }
    return "";
}

// Live bytes at every progress call of one run.
struct WatchedRun {
    SiteResults results;
    std::vector<std::int64_t> live_bytes;
};

WatchedRun watched_run(const dampmatch_site::Profile& profile, const dampmatch_site::Motion& motion) {
    WatchedRun run;
    run.live_bytes.reserve(1000);
    dampmatch_site::SiteOptions options;
    options.loops_at_depth_m = 10.0;
    options.progress = [&run](double) { run.live_bytes.push_back(heap_counter::live_bytes()); };
    run.results = dampmatch_site::run_site_analysis(profile, motion, testing_host::library(), options);
    return run;
}

TEST(SiteLongRun, MinuteAtPointEightGTwiceIdenticalWithFlatMemory) {
    const dampmatch_site::Profile profile = dampmatch_site::builtin_profile();
    const dampmatch_site::Motion motion = minute_at_0_8g();
    testing_host::library();
    const std::int64_t live_before = heap_counter::live_bytes();
    {
        const WatchedRun first = watched_run(profile, motion);
        const WatchedRun second = watched_run(profile, motion);
        ASSERT_EQ(first.results.surface.surface_accel_g.size(), motion.accel_g.size());
        EXPECT_EQ(first.results.statistics.split_steps, 0);
        EXPECT_GT(first.results.largest_strain_percent, 0.1) << "0.8 g should take the soils far into their curves";
        EXPECT_EQ(first_difference(first.results, second.results), "");
        if (heap_counter::available()) {
            // The histories are reserved before the first step; what the
            // model's layers hold follows their loops' nesting, which the
            // shaking keeps closing: a few KiB, where keeping a byte a step
            // would be tens of KiB.
            for (const WatchedRun* run : {&first, &second}) {
                ASSERT_GT(run->live_bytes.size(), 100u);
                const auto [low, high] = std::minmax_element(run->live_bytes.begin(), run->live_bytes.end());
                EXPECT_LT(*high - *low, 4096) << "live bytes from " << *low << " to " << *high;
            }
        }
    }
    if (heap_counter::available()) EXPECT_EQ(heap_counter::live_bytes(), live_before);
}

}  // namespace
