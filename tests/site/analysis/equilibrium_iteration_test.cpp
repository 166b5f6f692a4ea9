// The equilibrium iterations of the nonlinear analysis: how many a step takes
// on fixed reference runs (the corrections follow each sublayer's material, so
// refining the profile adds few), and where they end: within the tolerance of
// a run converged far tighter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/profile_reading.hpp"
#include "test_host.hpp"
#include "test_motions.hpp"

namespace {

using dampmatch_site::Motion;
using dampmatch_site::SiteResults;

const Motion& builtin_motion() {
    static const Motion motion = dampmatch_site::synthetic_motion({});
    return motion;
}

// Ten seconds of stationary broadband shaking at 0.3 g: the example's layers
// far into their loops, reversing many times a second.
const Motion& strong_noise() {
    static const Motion motion = [] {
        Motion noise = site_testing::stationary_noise_motion(3, 2000);
        dampmatch_site::scale_to_pga(noise, 0.3);
        return noise;
    }();
    return motion;
}

SiteResults example_run(const Motion& motion, double wavelength_fraction, const dampmatch::ModelLibrary& library,
                        double tolerance = dampmatch_site::NonlinearOptions{}.tolerance) {
    dampmatch_site::Profile profile = dampmatch_site::builtin_profile();
    profile.discretization.wavelength_fraction = wavelength_fraction;  // the step stays that of max_frequency
    dampmatch_site::NonlinearOptions options;
    options.tolerance = tolerance;
    return dampmatch_site::run_nonlinear(profile, motion, library, options);
}

struct IterationCase {
    std::string name;
    const Motion& (*motion)();
    double wavelength_fraction;
    int sublayers;
    double mean_at_most;
    int max_at_most;
};

// Each iteration is one trial of every sublayer, the last of a step the one
// that passes the convergence test; the elastic-stiffness iteration took 2.57
// (at most 4) on the example and 5.5 (at most 11) on it refined to 99
// sublayers, secants from the last trial alone 1.55, 2.12, 2.07 and 2.8.
// Now 1.32, 2.09, 1.98 and 2.68 (at most 3, 4, 3 and 6).
const IterationCase iteration_cases[] = {
    {"Example", builtin_motion, 0.25, 13, 1.4, 3},
    {"ExampleRefinedTo99Sublayers", builtin_motion, 0.03, 99, 2.2, 4},
    {"StrongNoise", strong_noise, 0.25, 13, 2.1, 3},
    {"StrongNoiseRefinedTo99Sublayers", strong_noise, 0.03, 99, 2.8, 6},
};

class EquilibriumIterations : public testing::TestWithParam<IterationCase> {};

TEST_P(EquilibriumIterations, StayFewPerStepWithoutSplitting) {
    const IterationCase& c = GetParam();
    const SiteResults results = example_run(c.motion(), c.wavelength_fraction, testing_host::library());
    const dampmatch_site::RunStatistics& s = results.statistics;
    ASSERT_EQ(s.sublayers, c.sublayers);
    EXPECT_LE(s.mean_iterations_per_step, c.mean_at_most);
    EXPECT_LE(s.max_iterations_per_step, c.max_at_most);
    EXPECT_EQ(s.split_steps, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, EquilibriumIterations, testing::ValuesIn(iteration_cases),
                         [](const testing::TestParamInfo<IterationCase>& info) { return info.param.name; });

// A material that keeps its stiffness is solved by the predictor itself: its
// first trial passes the convergence test at every step.
// The sublayers' trials shared among threads (99 sublayers: four threads of
// about 24) give the run of one thread to the bit, on the strong shaking
// where the model's layers reverse, with too few iterations for some steps,
// which are discarded and split.
TEST(EquilibriumIterations, SublayersOnThreadsGiveTheSameBits) {
    dampmatch_site::Profile profile = dampmatch_site::builtin_profile();
    profile.discretization.wavelength_fraction = 0.03;
    Motion motion = strong_noise();
    motion.accel_g.resize(600);  // 3 s
    dampmatch_site::NonlinearOptions options;
    options.output_depths_m = {4.0, 21.0};
    options.max_iterations = 3;
    const SiteResults one = dampmatch_site::run_nonlinear(profile, motion, testing_host::library(), options);
    ASSERT_EQ(one.statistics.sublayers, 99);
    ASSERT_GT(one.statistics.split_steps, 0);
    for (int threads : {2, 4, 7}) {
        options.threads = threads;
        const SiteResults many = dampmatch_site::run_nonlinear(profile, motion, testing_host::library(), options);
        const std::string name = std::to_string(threads) + " threads";
        EXPECT_EQ(many.surface.surface_accel_g, one.surface.surface_accel_g) << name;
        EXPECT_EQ(many.surface.surface_displacement_m, one.surface.surface_displacement_m) << name;
        EXPECT_EQ(many.statistics.newton_iterations, one.statistics.newton_iterations) << name;
        EXPECT_EQ(many.statistics.split_steps, one.statistics.split_steps) << name;
        ASSERT_EQ(many.sublayers.size(), one.sublayers.size());
        for (std::size_t j = 0; j < one.sublayers.size(); ++j) {
            EXPECT_EQ(many.sublayers[j].max_strain_percent, one.sublayers[j].max_strain_percent) << name << " " << j;
            EXPECT_EQ(many.sublayers[j].max_stress_kpa, one.sublayers[j].max_stress_kpa) << name << " " << j;
        }
        for (std::size_t d = 0; d < one.depths.size(); ++d) {
            EXPECT_EQ(many.depths[d].path.stress_kpa, one.depths[d].path.stress_kpa) << name << " depth " << d;
        }
    }
}

TEST(EquilibriumIterations, LinearElasticMaterialConvergesAtThePredictorsTrial) {
    const dampmatch::ModelLibrary elastic = dampmatch::load_model_library(ELASTIC_MODEL_PATH);
    for (double fraction : {0.25, 0.03}) {
        const SiteResults results = example_run(strong_noise(), fraction, elastic);
        EXPECT_EQ(results.statistics.max_iterations_per_step, 1) << results.statistics.sublayers << " sublayers";
    }
}

double largest_difference_over_peak(const std::vector<double>& reference, const std::vector<double>& values) {
    double difference = 0, peak = 0;
    for (std::size_t k = 0; k < reference.size(); ++k) {
        difference = std::max(difference, std::fabs(values[k] - reference[k]));
        peak = std::max(peak, std::fabs(reference[k]));
    }
    return difference / peak;
}

std::vector<double> max_strains(const SiteResults& results) {
    std::vector<double> strains;
    for (const dampmatch_site::SublayerResult& sublayer : results.sublayers) strains.push_back(sublayer.max_strain_percent);
    return strains;
}

// Converged to the default tolerance, a run lies as close to one converged to
// 1e-11 as the elastic-stiffness iteration's did (its surface accelerations
// 2.2e-4 of their peak away on the example, 1.3e-4 under the strong shaking;
// the sublayers' largest strains 6e-6 and 2.6e-6); the velocities within
// 1.1e-5 of their peak. Now 7.6e-5 and 1.7e-5, 4.7e-6 and 2.7e-7 (the
// example's strains 1.3e-6 before the built-in motion was made to start and
// end at rest), the velocities 4.0e-6 and 1.6e-6.
TEST(EquilibriumIterations, EndWithinTheToleranceOfARunConvergedFarTighter) {
    for (const Motion* motion : {&builtin_motion(), &strong_noise()}) {
        const SiteResults run = example_run(*motion, 0.25, testing_host::library());
        const SiteResults tight = example_run(*motion, 0.25, testing_host::library(), 1e-11);
        ASSERT_EQ(run.surface.surface_accel_g.size(), tight.surface.surface_accel_g.size());
        EXPECT_LT(largest_difference_over_peak(tight.surface.surface_accel_g, run.surface.surface_accel_g), 1e-4)
            << motion->name;
        EXPECT_LT(largest_difference_over_peak(tight.surface.surface_velocity_m_s, run.surface.surface_velocity_m_s),
                  2e-5)
            << motion->name;
        EXPECT_LT(largest_difference_over_peak(max_strains(tight), max_strains(run)), 6e-6) << motion->name;
    }
}

// A Rayleigh term's mass part damps velocities relative to the moving base of
// an outcrop run, which ties every node to the base node; the correction
// solves with that tie (1.69 a step; with secants from the last trial alone
// 2.01, the tridiagonal part alone 2.03).
TEST(EquilibriumIterations, RayleighDampedOutcropRunStaysFewPerStep) {
    dampmatch_site::Profile profile = dampmatch_site::builtin_profile();
    profile.rayleigh = dampmatch_site::RayleighDamping{5.0, 0.5, 5.0};
    const SiteResults results = dampmatch_site::run_nonlinear(profile, strong_noise(), testing_host::library(), {});
    EXPECT_LE(results.statistics.mean_iterations_per_step, 1.8);
    EXPECT_EQ(results.statistics.split_steps, 0);
}

}  // namespace
