// The nonlinear analysis of the example profile: converged in its sublayers
// and its step, nonlinear where it should be, and stopped with one line when
// the model fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/site_analysis.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/profile_reading.hpp"
#include "result_records/result_summaries.hpp"
#include "test_host.hpp"

namespace {

using dampmatch_site::SiteResults;

dampmatch_site::Motion builtin_motion_at(double pga_g) {
    dampmatch_site::Motion motion = dampmatch_site::synthetic_motion({});
    dampmatch_site::scale_to_pga(motion, pga_g);
    return motion;
}

SiteResults example_under(const dampmatch_site::Motion& motion) {
    return dampmatch_site::run_site_analysis(dampmatch_site::builtin_profile(), motion, testing_host::library(), {});
}

std::size_t peak_index(const std::vector<double>& values) {
    return static_cast<std::size_t>(std::max_element(values.begin(), values.end()) - values.begin());
}

// Sublayers of a quarter wavelength at 25 Hz resolve the profile's response
// well up to 10 Hz, where a wavelength spans ten of them; above it, the
// content the model's branches add at every reversal (a kink in the stress)
// keeps changing as the beam is refined, slowly: halving sublayers and step
// moves the PGA by 0.3 % and the PSA from 0.03 to 0.1 s by up to 5 %.
TEST(NonlinearAnalysis, HalvingSublayersAndStepBarelyMovesPgaAndSpectrum) {
    const dampmatch_site::Motion motion = dampmatch_site::synthetic_motion({});
    dampmatch_site::Profile profile = dampmatch_site::builtin_profile();
    dampmatch_site::NonlinearOptions options;
    const SiteResults coarse = dampmatch_site::run_nonlinear(profile, motion, testing_host::library(), options);
    profile.discretization.wavelength_fraction /= 2;
    options.max_step_s = coarse.statistics.dt_s / 2;
    const SiteResults fine = dampmatch_site::run_nonlinear(profile, motion, testing_host::library(), options);
    ASSERT_GE(fine.statistics.sublayers, 2 * coarse.statistics.sublayers - 3);
    ASSERT_EQ(fine.statistics.dt_s, coarse.statistics.dt_s / 2);
    EXPECT_NEAR(fine.surface_pga_g / coarse.surface_pga_g, 1.0, 0.04);
    const auto coarse_spectra = dampmatch_site::response_spectra(motion, coarse.surface);
    const auto fine_spectra = dampmatch_site::response_spectra(motion, fine.surface);
    const double resolved_period_s = 0.1;
    for (std::size_t i = 0; i < coarse_spectra.period_s.size(); ++i) {
        if (coarse_spectra.period_s[i] < resolved_period_s) continue;
        EXPECT_NEAR(fine_spectra.surface_psa_g[i] / coarse_spectra.surface_psa_g[i], 1.0, 0.03)
            << "at " << coarse_spectra.period_s[i] << " s";
    }
}

TEST(NonlinearAnalysis, StrongerMotionSoftensTheProfile) {
    const SiteResults weak = example_under(builtin_motion_at(0.01));
    const SiteResults strong = example_under(builtin_motion_at(0.5));
    const double scale = 0.5 / 0.01;
    EXPECT_LT(strong.surface_pga_g / strong.input_pga_g, weak.surface_pga_g / weak.input_pga_g);
    EXPECT_GT(strong.largest_strain_percent, scale * weak.largest_strain_percent);
    // The ratio of spectra, so that the input's own peak does not count, from
    // 0.1 s up: below, at 0.5 g, the content the model's reversals add over an
    // input that has little there peaks higher than the column's mode.
    const auto& periods = weak.spectra.period_s;
    const auto from = static_cast<std::size_t>(std::lower_bound(periods.begin(), periods.end(), 0.1) - periods.begin());
    const auto resolved_peak = [&](const std::vector<double>& ratio) {
        return from + peak_index(std::vector<double>(ratio.begin() + static_cast<std::ptrdiff_t>(from), ratio.end()));
    };
    EXPECT_GT(periods[resolved_peak(strong.spectra.ratio)], periods[resolved_peak(weak.spectra.ratio)]);
}

TEST(NonlinearAnalysis, WeakMotionRecordsPathsAndExtremesConsistently) {
    dampmatch_site::NonlinearOptions options;
    options.loops_at_depth_m = 7.0;
    const dampmatch_site::Motion motion = builtin_motion_at(0.05);
    const SiteResults results =
        dampmatch_site::run_nonlinear(dampmatch_site::builtin_profile(), motion, testing_host::library(), options);
    ASSERT_TRUE(results.loops);
    // Five sublayers of 1.6 m in the sand: the fifth holds 7 m.
    EXPECT_DOUBLE_EQ(results.loops->depth_m, 7.2);
    EXPECT_EQ(results.loops->strain_percent.size(), static_cast<std::size_t>(results.statistics.steps) + 1);
    double largest = 0;
    for (double strain : results.loops->strain_percent) largest = std::max(largest, std::fabs(strain));
    EXPECT_EQ(largest, results.sublayers[4].max_strain_percent);
    EXPECT_EQ(results.surface.surface_accel_g.size(), motion.accel_g.size());
    EXPECT_EQ(results.sublayers.front().pga_g, results.surface_pga_g);
    EXPECT_EQ(results.input_pga_g, dampmatch_site::peak_abs(motion.accel_g));
}

}  // namespace
