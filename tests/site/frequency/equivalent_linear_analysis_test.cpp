// The equivalent-linear iteration: its weak-motion limit, its convergence and
// the consistency of what it reports.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(EquivalentLinear, WarnsHowFarItMissedWhenNotConvergedAndStillReports) {
    const Profile profile = builtin_profile();
    const std::vector<Sublayer> sublayers = equal_sublayers(profile, 1.0);
    EquivalentLinearOptions options;
    options.max_iterations = 2;
    const SiteResults eql = run_equivalent_linear(profile, sublayers, synthetic_at(0.5), MotionType::outcrop, options);
    EXPECT_EQ(eql.statistics.equivalent_linear_iterations, 2);
    EXPECT_FALSE(eql.statistics.equivalent_linear_converged);
    EXPECT_GE(eql.statistics.estimated_strain_error_percent, 1.0);
    ASSERT_EQ(eql.warnings.size(), 1u);
    EXPECT_NE(eql.warnings[0].find("not converged in 2 iterations (tolerance 1 %): the effective strains may still be"),
              std::string::npos)
        << eql.warnings[0];
    EXPECT_FALSE(eql.surface.surface_accel_g.empty());
    EXPECT_GT(eql.surface_pga_g, 0.0);
}

// A soft clay between stiffer layers: plain iteration creeps here, each step a
// fraction of a percent while the strains are still percents from where it
// is going.
Profile slowly_converging_profile() {
    return read_profile_text(R"([[layer]]
thickness = 6.0
unit_weight = 18.0
vs = 120.0
curves = "example"
[[layer]]
thickness = 12.0
unit_weight = 17.5
vs = 100.0
curves = "example"
[[layer]]
thickness = 12.0
unit_weight = 20.0
vs = 200.0
curves = "example"
[bedrock]
vs = 900.0
unit_weight = 22.0
damping = 1.0
)",
                             "slow.toml", "");
}

// The fixed point itself: the same iteration run to a tolerance of 1e-6 %.
// With the default settings the strains lie within 1 % of it, and the
// example needs no more iterations than plain iteration to a 1 % change of
// G and damping took (3 under the built-in motion, 4 at 0.3 g).
TEST(EquivalentLinear, DefaultSettingsReachTheFixedPointWithinOnePercent) {
    struct Case {
        const char* what;
        Profile profile;
        double pga_g;  // 0: the built-in motion as it is (0.082 g)
        int at_most_iterations;
    };
    const Case cases[] = {
        {"example, built-in motion", builtin_profile(), 0.0, 3},
        {"example at 0.3 g", builtin_profile(), 0.3, 4},
        {"soft clay between stiffer layers at 0.3 g", slowly_converging_profile(), 0.3, 20},
    };
    for (const Case& c : cases) {
        const std::vector<Sublayer> sublayers = split_into_sublayers(c.profile);
        const Motion motion = c.pga_g > 0 ? synthetic_at(c.pga_g) : synthetic_motion(PointSource{});
        const SiteResults run = run_equivalent_linear(c.profile, sublayers, motion, MotionType::outcrop, {});
        EquivalentLinearOptions exact;
        exact.tolerance_percent = 1e-6;
        exact.max_iterations = 1000;
        const SiteResults fixed = run_equivalent_linear(c.profile, sublayers, motion, MotionType::outcrop, exact);
        ASSERT_TRUE(fixed.statistics.equivalent_linear_converged) << c.what;
        EXPECT_TRUE(run.statistics.equivalent_linear_converged) << c.what;
        EXPECT_LE(run.statistics.equivalent_linear_iterations, c.at_most_iterations) << c.what;
        double worst = 0;
        for (std::size_t m = 0; m < sublayers.size(); ++m) {
            const double error =
                std::abs(run.sublayers[m].max_strain_percent / fixed.sublayers[m].max_strain_percent - 1);
            worst = std::max(worst, error);
        }
        EXPECT_LT(worst, 0.01) << c.what;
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
