// Results at chosen depths: the nonlinear run's stress-strain path there is
// what the model gives the strains it was driven through; a rigid base moves
// with the motion given within; the outcrop motion at an elastic base is the
// outcrop motion given; and the depths are checked where they are given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/site_analysis.hpp"
#include "profile/profile_reading.hpp"
#include "profile/sublayers.hpp"
#include "reading/input_error.hpp"
#include "test_host.hpp"
#include "test_motions.hpp"

namespace {

using dampmatch_site::DepthResult;
using dampmatch_site::MotionType;
using dampmatch_site::SiteOptions;
using dampmatch_site::SiteResults;

double peak_difference(const std::vector<double>& a, const std::vector<double>& b) {
    double largest = 0;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) largest = std::max(largest, std::fabs(a[k] - b[k]));
    return largest;
}

TEST(DepthResults, NonlinearPathIsWhatTheModelGivesItsStrains) {
    const dampmatch_site::Profile profile = dampmatch_site::builtin_profile();
    const dampmatch_site::Motion motion = site_testing::ricker_motion(2.0, 0.3, 6.0);
    SiteOptions options;
    options.output_depths_m = {12.5};
    options.loops_at_depth_m = 12.5;
    const SiteResults run = dampmatch_site::run_site_analysis(profile, motion, testing_host::library(), options);
    ASSERT_EQ(run.depths.size(), 1u);
    const DepthResult& depth = run.depths.front();
    ASSERT_TRUE(run.loops.has_value());
    EXPECT_EQ(depth.path.strain_percent, run.loops->strain_percent);
    EXPECT_EQ(depth.path.stress_kpa, run.loops->stress_kpa);

    // A fresh layer of the sublayer holding 12.5 m, driven through the path's
    // strains, gives its stresses: the run accepted each of them (to the
    // rounding of the strain to percent and back).
    const std::vector<dampmatch_site::Sublayer> sublayers = dampmatch_site::split_into_sublayers(profile);
    const auto holding = std::find_if(sublayers.begin(), sublayers.end(),
                                      [](const auto& s) { return 12.5 < s.top_m + s.thickness_m; });
    EXPECT_DOUBLE_EQ(depth.sublayer_depth_m, holding->top_m + holding->thickness_m / 2);
    const dampmatch::ModelLibrary& library = testing_host::library();
    dampmatch::HostLayer layer = dampmatch::create_layer(library, holding->gmax_kpa, holding->curve_values);
    double largest_kpa = 0, largest_strain = 0;
    for (std::size_t i = 1; i < depth.path.strain_percent.size(); ++i) {
        const double stress = dampmatch::trial(library, layer, depth.path.strain_percent[i] / 100).stress;
        dampmatch::accept(library, layer);
        ASSERT_NEAR(stress, depth.path.stress_kpa[i], 1e-12 * std::fabs(stress) + 1e-12) << "step " << i;
        largest_kpa = std::max(largest_kpa, std::fabs(depth.path.stress_kpa[i]));
        largest_strain = std::max(largest_strain, std::fabs(depth.path.strain_percent[i]));
    }
    dampmatch::release_layer(library, layer);
    const auto sublayer = std::find_if(run.sublayers.begin(), run.sublayers.end(),
                                       [&](const auto& s) { return s.depth_m == depth.sublayer_depth_m; });
    EXPECT_EQ(largest_kpa, sublayer->max_stress_kpa);
    EXPECT_EQ(largest_strain, sublayer->max_strain_percent);
    EXPECT_GT(largest_strain, 0.01) << "the motion should load the layer past its linear range";
    // The histories are the path at the motion's samples.
    ASSERT_EQ(depth.stress_kpa.size(), motion.accel_g.size());
    for (double stress : depth.stress_kpa) {
        EXPECT_NE(std::find(depth.path.stress_kpa.begin(), depth.path.stress_kpa.end(), stress), depth.path.stress_kpa.end());
    }
}

TEST(DepthResults, RigidBaseMovesWithTheMotionGivenWithin) {
    const dampmatch_site::Profile profile = dampmatch_site::builtin_profile();
    const dampmatch_site::Motion motion = site_testing::ricker_motion(3.0, 0.2, 6.0);
    for (const char* method : {"nonlinear", "linear", "equivalent-linear"}) {
        SiteOptions options;
        options.method = method;
        options.motion_type = MotionType::within;
        options.output_depths_m = {30.0, 0.0};
        const SiteResults run = dampmatch_site::run_site_analysis(profile, motion, testing_host::library(), options);
        const DepthResult& base = run.depths[0];
        EXPECT_LT(peak_difference(base.accel_g, motion.accel_g), 1e-12) << method;
        EXPECT_LT(*std::max_element(base.displacement_m.begin(), base.displacement_m.end()), 1e-12) << method;
        const DepthResult& surface = run.depths[1];
        EXPECT_LT(peak_difference(surface.accel_g, run.surface.surface_accel_g), 1e-9 * run.surface_pga_g) << method;
        EXPECT_EQ(surface.within_psa_g.size(), run.spectra.period_s.size());
    }
}

// Over an elastic half-space the outcrop motion at the column's base is the
// outcrop motion given, whatever the column above does to the motion within.
TEST(DepthResults, OutcropAtTheBaseIsTheInputOutcrop) {
    const dampmatch_site::Profile profile = dampmatch_site::builtin_profile();
    const dampmatch_site::Motion motion = site_testing::ricker_motion(3.0, 0.2, 6.0);
    for (const char* method : {"linear", "equivalent-linear"}) {
        SiteOptions options;
        options.method = method;
        options.output_depths_m = {30.0, 12.5};
        const SiteResults run = dampmatch_site::run_site_analysis(profile, motion, testing_host::library(), options);
        const DepthResult& base = run.depths[0];
        EXPECT_LT(peak_difference(base.outcrop_accel_g, motion.accel_g), 1e-6 * run.input_pga_g) << method;
        EXPECT_GT(peak_difference(base.accel_g, motion.accel_g), 0.05 * run.input_pga_g) << "within is not outcrop";
        for (std::size_t i = 0; i < run.spectra.period_s.size(); ++i) {
            EXPECT_NEAR(base.outcrop_psa_g[i], run.spectra.input_psa_g[i], 1e-5 * run.spectra.input_psa_g[i]);
        }
        EXPECT_FALSE(run.depths[1].outcrop_psa_g.empty());
    }
}

TEST(DepthResults, DepthsOutsideTheColumnOrGivenTwiceAreRefused) {
    const dampmatch_site::Profile profile = dampmatch_site::builtin_profile();
    const dampmatch_site::Motion motion = site_testing::ricker_motion(3.0, 0.1, 2.0);
    const struct {
        std::vector<double> depths;
        const char* message;
    } cases[] = {
        {{-1.0}, "output depths: -1 m is not a depth in the profile (0 to 30 m, the base)"},
        {{30.5}, "output depths: 30.5 m is not a depth in the profile (0 to 30 m, the base)"},
        {{5.0, 5.0}, "output depths: 5 m is given twice"},
    };
    for (const auto& c : cases) {
        SiteOptions options;
        options.method = "linear";
        options.output_depths_m = c.depths;
        try {
            dampmatch_site::run_site_analysis(profile, motion, testing_host::library(), options);
            ADD_FAILURE() << c.message;
        } catch (const dampmatch_site::InputError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    const std::string head = "[[layer]]\nthickness = 10\nunit_weight = 18\nvs = 200\ncurves = \"example\"\n"
                             "[bedrock]\nvs = 800\nunit_weight = 22\n[output]\n";
    EXPECT_EQ(dampmatch_site::read_profile_text(head + "depths = [0, 2.5, 10]\n", "p.toml", ".").output_depths_m,
              (std::vector<double>{0, 2.5, 10}));
    const struct {
        const char* line;
        const char* message;
    } refused[] = {
        {"depths = [0, 12]\n", "p.toml:10: output: depths[1] 12 is below the base of the column (10 m deep)"},
        {"depths = [3, 3]\n", "p.toml:10: output: depths[1] 3 is given twice"},
        {"depths = [-1]\n", "p.toml:10: output: depths[0] -1 is not a depth (m, 0 at the surface)"},
        {"depths = 5\n", "p.toml:10: output: depths 5 is not a list of depths in m"},
    };
    for (const auto& c : refused) {
        try {
            dampmatch_site::read_profile_text(head + c.line, "p.toml", ".");
            ADD_FAILURE() << c.line;
        } catch (const dampmatch_site::InputError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

}  // namespace
