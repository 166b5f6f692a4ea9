// The equivalent-linear iteration: its weak-motion limit, its convergence and
// the consistency of what it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
        EXPECT_FALSE(linear.sublayers[m].g_gmax.has_value());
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

TEST(EquivalentLinear, WarnsWithTheLargestChangeWhenNotConvergedAndStillReports) {
    const Profile profile = builtin_profile();
    const std::vector<Sublayer> sublayers = equal_sublayers(profile, 1.0);
    EquivalentLinearOptions options;
    options.max_iterations = 2;
    const SiteResults eql = run_equivalent_linear(profile, sublayers, synthetic_at(0.5), MotionType::outcrop, options);
    EXPECT_EQ(eql.statistics.equivalent_linear_iterations, 2);
    EXPECT_GE(eql.statistics.largest_change_percent, 1.0);
    ASSERT_EQ(eql.warnings.size(), 1u);
    EXPECT_NE(eql.warnings[0].find("not converged in 2 iterations"), std::string::npos) << eql.warnings[0];
    EXPECT_FALSE(eql.surface.surface_accel_g.empty());
    EXPECT_GT(eql.surface_pga_g, 0.0);
}

}  // namespace
}  // namespace dampmatch_site
