// The equivalent-linear iteration: its weak-motion limit, its convergence and
// the consistency of what it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/site_analysis.hpp"
#include "column_fixtures.hpp"
#include "frequency/curve_properties.hpp"
#include "frequency/equivalent_linear_analysis.hpp"
#include "frequency/linear_analysis.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "profile/profile_reading.hpp"
#include "profile/sublayers.hpp"

namespace dampmatch_site {
namespace {

Motion synthetic_at(double pga_g) {
    Motion motion = synthetic_motion(PointSource{});
    scale_to_pga(motion, pga_g);
    return motion;
}

TEST(EffectiveStrainRatio, FollowsTheMagnitudeOrDefaults) {
    EXPECT_DOUBLE_EQ(effective_strain_ratio(7.5), 0.65);
    EXPECT_DOUBLE_EQ(effective_strain_ratio(6.0), 0.5);
    EXPECT_DOUBLE_EQ(effective_strain_ratio(std::nullopt), 0.65);
}

// Strains below the curves' first point leave every sublayer at its
// smallest-strain properties: one iteration, the linear solution itself.
TEST(EquivalentLinear, AtAWeakMotionIsTheLinearSolutionInOneIteration) {
    const Profile profile = builtin_profile();
    const std::vector<Sublayer> sublayers = equal_sublayers(profile, 1.0);
    const Motion motion = synthetic_at(1e-5);
    const SiteResults linear = run_linear(profile, sublayers, motion, MotionType::outcrop);
    const SiteResults eql = run_equivalent_linear(profile, sublayers, motion, MotionType::outcrop, {});
    EXPECT_EQ(eql.statistics.equivalent_linear_iterations, 1);
    EXPECT_TRUE(eql.warnings.empty());
    EXPECT_EQ(eql.surface.surface_accel_g, linear.surface.surface_accel_g);
    ASSERT_EQ(eql.sublayers.size(), linear.sublayers.size());
    for (std::size_t m = 0; m < eql.sublayers.size(); ++m) {
        EXPECT_EQ(eql.sublayers[m].max_strain_percent, linear.sublayers[m].max_strain_percent);
        EXPECT_EQ(*eql.sublayers[m].g_gmax, smallest_strain_properties(sublayers[m].curve_values).g_gmax);
        EXPECT_EQ(*linear.sublayers[m].g_gmax, *eql.sublayers[m].g_gmax);
    }
}

// At 0.3 g the example's soil softens: several iterations, then properties
// that the reported strains reproduce within the tolerance; the effective
// strains are the ratio times the maximum strains of the motion the results
// show.
TEST(EquivalentLinear, ConvergesOnTheExampleAtAStrongMotionToStrainCompatibleProperties) {
    const Profile profile = builtin_profile();
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile);
    EquivalentLinearOptions options;
    options.magnitude = 6.0;
    const SiteResults eql = run_equivalent_linear(profile, sublayers, synthetic_at(0.3), MotionType::outcrop, options);
    EXPECT_TRUE(eql.warnings.empty()) << eql.warnings.front();
    EXPECT_TRUE(eql.statistics.equivalent_linear_converged);
    EXPECT_GT(eql.statistics.equivalent_linear_iterations, 2);
    EXPECT_LT(eql.statistics.equivalent_linear_iterations, 20);
    EXPECT_LT(eql.statistics.largest_change_percent, 1.0);
    double softest = 1;
    for (std::size_t m = 0; m < sublayers.size(); ++m) {
        const SublayerResult& r = eql.sublayers[m];
        EXPECT_DOUBLE_EQ(*r.effective_strain_percent, 0.5 * r.max_strain_percent) << "sublayer " << m;
        const SoilProperties compatible =
            properties_at_strain(sublayers[m].curve_values, *r.effective_strain_percent);
        EXPECT_NEAR(*r.g_gmax, compatible.g_gmax, 0.01 * std::max(*r.g_gmax, compatible.g_gmax)) << "sublayer " << m;
        EXPECT_NEAR(*r.damping_percent, compatible.damping_percent,
                    0.01 * std::max(*r.damping_percent, compatible.damping_percent))
            << "sublayer " << m;
        softest = std::min(softest, *r.g_gmax);
    }
    EXPECT_LT(softest, 0.8);
}

// Two iterations are far from enough at 0.5 g: the results say so (the
// flag, and a warning naming the iteration they are and how far it may be),
// and still hold that solution's motion.
TEST(EquivalentLinear, WarnsHowFarItMissedWhenNotConvergedAndStillReports) {
    const Profile profile = builtin_profile();
    const std::vector<Sublayer> sublayers = equal_sublayers(profile, 1.0);
    EquivalentLinearOptions options;
    options.max_iterations = 2;
    const SiteResults eql = run_equivalent_linear(profile, sublayers, synthetic_at(0.5), MotionType::outcrop, options);
    EXPECT_EQ(eql.statistics.equivalent_linear_iterations, 2);
    EXPECT_FALSE(eql.statistics.equivalent_linear_converged);
    EXPECT_FALSE(eql.converged);
    EXPECT_GE(eql.statistics.estimated_strain_error_percent, 1.0);
    ASSERT_EQ(eql.warnings.size(), 1u);
    EXPECT_EQ(eql.warnings[0].rfind("equivalent-linear: NOT converged in 2 iterations (tolerance 1 %): the results are "
                                    "those of iteration 2, whose effective strains may still be ",
                                    0),
              0u)
        << eql.warnings[0];
    EXPECT_FALSE(eql.surface.surface_accel_g.empty());
    EXPECT_GT(eql.surface_pga_g, 0.0);
}

Profile fixture_profile(const std::string& name) {
    return read_profile_file(std::string(FIXTURE_DIR) + "/" + name);
}

// Slowly converging profiles: strains on a curve's steep part, a soft layer
// over a stiff one, a soft layer between stiffer ones, under strong motions.
// The fixed point is the method's own definition: the reference is the same
// input run to a tolerance of 1e-6 %. The default run must stop within its
// tolerance of it in every sublayer's largest strain, and the distance it
// reports must be at least the true one (the former estimate reported 0.29 %
// for 0.49 % on the second case). Where the default run does not converge
// (seed 2 on the first profile: its iterations settle into a slow cycle, 0.7 %
// apart, short of the fixed point) it must say so, and its estimate must
// still cover the distance.
TEST(EquivalentLinear, DefaultRunLiesWithinItsEstimateOfTheFixedPoint) {
    struct Case {
        const char* what;
        Profile profile;
        double pga_g;  // 0: the built-in motion as it is (0.070 g)
        std::uint64_t seed;
        bool converges = true;
    };
    const Case cases[] = {
        {"sand, silt and clay at 0.3 g, seed 1", fixture_profile("sand_silt_clay.toml"), 0.3, 1},
        {"sand, silt and clay at 0.3 g, seed 2", fixture_profile("sand_silt_clay.toml"), 0.3, 2, false},
        {"sand, silt and clay at 0.3 g, seed 9", fixture_profile("sand_silt_clay.toml"), 0.3, 9},
        {"soft clay over dense sand at 0.3 g", fixture_profile("soft_over_stiff.toml"), 0.3, 5},
        {"soft clay between stiffer layers at 0.3 g", fixture_profile("soft_clay_between_stiffer.toml"), 0.3, 1},
        {"example, built-in motion", builtin_profile(), 0.0, 1},
        {"example at 0.3 g", builtin_profile(), 0.3, 1},
    };
    for (const Case& c : cases) {
        const std::vector<Sublayer> sublayers = split_into_sublayers(c.profile);
        PointSource source;
        source.seed = c.seed;
        Motion motion = synthetic_motion(source);
        if (c.pga_g > 0) scale_to_pga(motion, c.pga_g);
        const SiteResults run = run_equivalent_linear(c.profile, sublayers, motion, MotionType::outcrop, {});
        EquivalentLinearOptions exact;
        exact.tolerance_percent = 1e-6;
        exact.max_iterations = 1000;
        const SiteResults fixed = run_equivalent_linear(c.profile, sublayers, motion, MotionType::outcrop, exact);
        ASSERT_TRUE(fixed.statistics.equivalent_linear_converged) << c.what;
        EXPECT_EQ(run.statistics.equivalent_linear_converged, c.converges) << c.what;
        EXPECT_EQ(run.converged, c.converges) << c.what;
        double worst = 0;
        for (std::size_t m = 0; m < sublayers.size(); ++m) {
            const double error =
                100 * std::abs(run.sublayers[m].max_strain_percent / fixed.sublayers[m].max_strain_percent - 1);
            worst = std::max(worst, error);
        }
        if (c.converges) EXPECT_LT(worst, 1.0) << c.what;
        EXPECT_GE(run.statistics.estimated_strain_error_percent, worst) << c.what;
    }
}

TEST(EquivalentLinear, StrainRatioGivenOverridesTheMagnitudes) {
    const Profile profile = builtin_profile();
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile);
    EquivalentLinearOptions options;
    options.magnitude = 6.0;
    options.strain_ratio = 0.4;
    const SiteResults eql = run_equivalent_linear(profile, sublayers, synthetic_at(0.3), MotionType::outcrop, options);
    EXPECT_EQ(eql.statistics.effective_strain_ratio, 0.4);
    EXPECT_DOUBLE_EQ(*eql.sublayers[3].effective_strain_percent, 0.4 * eql.sublayers[3].max_strain_percent);
}

// The profile's [equivalent_linear] table sets the iteration; what the caller
// gives (the command line, Python) goes over it, key by key.
TEST(EquivalentLinear, ProfileTableSetsTheIterationAndTheCallerOverridesIt) {
    Profile profile = read_profile_text(builtin_profile_text() +
                                            "[equivalent_linear]\nstrain_ratio = 0.5\ntolerance = 5\niterations = 7\n",
                                        "p.toml", "");
    ASSERT_EQ(profile.equivalent_linear.iterations, 7);
    SiteOptions options;
    options.method = "equivalent-linear";
    options.magnitude = 8.0;  // the profile's strain ratio goes over the magnitude's
    const Motion motion = synthetic_at(0.3);
    const SiteResults from_profile = run_site_analysis(profile, motion, dampmatch::ModelLibrary{}, options);
    EXPECT_EQ(from_profile.statistics.effective_strain_ratio, 0.5);
    EXPECT_EQ(from_profile.statistics.equivalent_linear_tolerance_percent, 5.0);
    options.equivalent_linear.strain_ratio = 0.6;
    options.equivalent_linear.iterations = 1;
    const SiteResults overridden = run_site_analysis(profile, motion, dampmatch::ModelLibrary{}, options);
    EXPECT_EQ(overridden.statistics.effective_strain_ratio, 0.6);
    EXPECT_EQ(overridden.statistics.equivalent_linear_tolerance_percent, 5.0);
    EXPECT_EQ(overridden.statistics.equivalent_linear_iterations, 1);
}

}  // namespace
}  // namespace dampmatch_site
