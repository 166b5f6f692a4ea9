// Cutting a profile's layers into thinner layers of the same soil leaves the
// analysis where it was, in every method: each sublayer of a stress-dependent
// curve model gets the curves of its own mean effective stress, whichever
// layer it belongs to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/site_analysis.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "profile/profile_reading.hpp"
#include "test_host.hpp"

namespace {

using dampmatch_site::SiteResults;

// 100 m of Darendeli clay (PI 20) under water from 5 m, Vs from 200 to
// 245 m/s in steps of 5 every 10 m, in layers of `thickness_m`. At 25 Hz and
// a quarter wavelength both cuts give the same 2 m sublayers, so whatever
// moves comes from the curves alone.
std::string clay_profile(double thickness_m) {
    std::string text = "water_table = 5.0\n";
    const int layers = static_cast<int>(100 / thickness_m + 0.5);
    for (int i = 0; i < layers; ++i) {
        const int vs = 200 + 5 * static_cast<int>((i + 0.5) * thickness_m / 10);
        text += "[[layer]]\nthickness = " + std::to_string(thickness_m) + "\nunit_weight = 18.0\nvs = " +
                std::to_string(vs) + "\ncurves = { model = \"darendeli\", plasticity_index = 20 }\n";
    }
    return text + "[bedrock]\nvs = 760.0\nunit_weight = 22.0\ndamping = 1.0\n";
}

double median_psa_g(const SiteResults& results, double from_s, double to_s) {
    std::vector<double> values;
    for (std::size_t i = 0; i < results.spectra.period_s.size(); ++i) {
        const double period_s = results.spectra.period_s[i];
        if (period_s >= from_s && period_s <= to_s) values.push_back(results.spectra.surface_psa_g[i]);
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

TEST(ProfileCutting, TenMetreLayersCutIntoTwoMetreOnesMoveNoMethod) {
    const dampmatch_site::Profile coarse = dampmatch_site::read_profile_text(clay_profile(10), "coarse.toml", "");
    const dampmatch_site::Profile fine = dampmatch_site::read_profile_text(clay_profile(2), "fine.toml", "");
    ASSERT_EQ(coarse.layers.size(), 10u);
    ASSERT_EQ(fine.layers.size(), 50u);
    // Strong enough to take the clay to about 1 % strain.
    dampmatch_site::Motion motion = dampmatch_site::synthetic_motion({});
    dampmatch_site::scale_to_pga(motion, 0.4);
    const std::vector<SiteResults> coarse_runs =
        dampmatch_site::run_all_methods(coarse, motion, testing_host::library(), {});
    const std::vector<SiteResults> fine_runs = dampmatch_site::run_all_methods(fine, motion, testing_host::library(), {});
    ASSERT_EQ(coarse_runs.size(), fine_runs.size());
    for (std::size_t m = 0; m < coarse_runs.size(); ++m) {
        const SiteResults& a = coarse_runs[m];
        const SiteResults& b = fine_runs[m];
        ASSERT_EQ(a.sublayers.size(), b.sublayers.size()) << a.method;
        EXPECT_NEAR(b.surface_pga_g / a.surface_pga_g, 1, 0.02) << a.method;
        EXPECT_NEAR(median_psa_g(b, 0.1, 2) / median_psa_g(a, 0.1, 2), 1, 0.01) << a.method;
        EXPECT_NEAR(b.largest_strain_percent / a.largest_strain_percent, 1, 0.03) << a.method;
        if (a.method != "linear") EXPECT_GT(a.largest_strain_percent, 0.5) << a.method << ": the clay is well into its curves";
    }
}

}  // namespace
