// Site response on a random-vibration input against the time-series methods
// on simulations of the same point source: linear at rock and at the surface,
// equivalent-linear in PSA and in the strains its properties come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frequency/equivalent_linear_analysis.hpp"
#include "frequency/linear_analysis.hpp"
#include "motion/synthetic_motion.hpp"
#include "profile/profile_reading.hpp"
#include "profile/sublayers.hpp"
#include "rvt/rvt_site_response.hpp"
#include "spectra/response_spectrum.hpp"

namespace dampmatch_site {
namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Medians over seeds of the surface PSA at `periods`, of the input's and of
// each sublayer's peak strain, from the time-series method.
struct TimeSeriesMedians {
    std::vector<double> rock_psa, surface_psa, strain_percent;
};

TimeSeriesMedians time_series_medians(const Profile& profile, const std::vector<Sublayer>& sublayers,
                                      const PointSource& source, bool equivalent_linear,
                                      const std::vector<double>& periods) {
    constexpr int seeds = 200;
    std::vector<std::vector<double>> rock(periods.size()), surface(periods.size()), strain(sublayers.size());
    for (int seed = 1; seed <= seeds; ++seed) {
        PointSource seeded = source;
        seeded.seed = static_cast<std::uint64_t>(seed);
        const Motion motion = synthetic_motion(seeded);
        EquivalentLinearOptions options;
        options.magnitude = source.magnitude;
        const SiteResults run = equivalent_linear
                                    ? run_equivalent_linear(profile, sublayers, motion, MotionType::outcrop, options)
                                    : run_linear(profile, sublayers, motion, MotionType::outcrop);
        const std::vector<double> at_rock = pseudo_spectral_acceleration(motion.accel_g, motion.dt_s, periods);
        const std::vector<double> at_surface =
            pseudo_spectral_acceleration(run.surface.surface_accel_g, motion.dt_s, periods);
        for (std::size_t p = 0; p < periods.size(); ++p) {
            rock[p].push_back(at_rock[p]);
            surface[p].push_back(at_surface[p]);
        }
        for (std::size_t m = 0; m < sublayers.size(); ++m) strain[m].push_back(run.sublayers[m].max_strain_percent);
    }
    TimeSeriesMedians medians;
    for (const auto& values : rock) medians.rock_psa.push_back(median(values));
    for (const auto& values : surface) medians.surface_psa.push_back(median(values));
    for (const auto& values : strain) medians.strain_percent.push_back(median(values));
    return medians;
}

std::vector<double> periods_05_to_2s() {
    std::vector<double> periods;
    for (int i = 0; i <= 12; ++i) periods.push_back(0.05 * std::pow(40.0, i / 12.0));
    return periods;
}

// The RVT result at the time series' periods, read off its log-spaced ones.
double at_period(const std::vector<double>& period_s, const std::vector<double>& values, double period) {
    const auto upper = std::upper_bound(period_s.begin(), period_s.end(), period);
    const std::size_t i = static_cast<std::size_t>(upper - period_s.begin());
    const double t = std::log(period / period_s[i - 1]) / std::log(period_s[i] / period_s[i - 1]);
    return std::exp((1 - t) * std::log(values[i - 1]) + t * std::log(values[i]));
}

struct SiteCase {
    const char* name;
    double distance_km;
    bool equivalent_linear;
    double psa_tolerance;
    double strain_tolerance;
};

class RvtSite : public ::testing::TestWithParam<SiteCase> {};

// The time series' medians of 200 seeds lie within about 2 % of their
// populations'. Up to 1 s, where the kernel itself agrees within 10 %. Near
// the column's first period (0.43 s linear, longer as the soil softens) RVT
// over-estimates the surface PSA by up to a sixth: the column rings on after the input, so the surface motion lasts
// longer and is narrower-banded than the input's duration and the peak factor
// of a broad-band motion assume.
TEST_P(RvtSite, MatchesTheMedianOfTimeSeriesRunsOnTheSameSource) {
    const SiteCase& c = GetParam();
    const Profile profile = builtin_profile();
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile);
    const PointSource source{6.5, c.distance_km, 1};
    RvtSiteOptions options;
    options.equivalent_linear = c.equivalent_linear;
    options.magnitude = source.magnitude;
    const RvtSiteResults rvt =
        run_rvt_site(profile, sublayers, point_source_rvt_motion(source), MotionType::outcrop, options);
    EXPECT_TRUE(rvt.converged);
    std::size_t peak = 0;  // of the column's PSA ratio: its first period
    for (std::size_t p = 0; p < rvt.period_s.size(); ++p)
        if (rvt.surface_psa_g[p] / rvt.input_psa_g[p] > rvt.surface_psa_g[peak] / rvt.input_psa_g[peak]) peak = p;
    const double site_period_s = rvt.period_s[peak];
    const std::vector<double> periods = periods_05_to_2s();
    const TimeSeriesMedians series = time_series_medians(profile, sublayers, source, c.equivalent_linear, periods);
    for (std::size_t p = 0; p < periods.size(); ++p) {
        if (periods[p] > 1.001) continue;
        EXPECT_NEAR(at_period(rvt.period_s, rvt.input_psa_g, periods[p]) / series.rock_psa[p], 1.0, 0.10)
            << "rock at " << periods[p] << " s";
        const bool at_resonance = periods[p] > site_period_s / 1.4 && periods[p] < site_period_s * 1.4;
        EXPECT_NEAR(at_period(rvt.period_s, rvt.surface_psa_g, periods[p]) / series.surface_psa[p], 1.0,
                    at_resonance ? 0.25 : c.psa_tolerance)
            << "surface at " << periods[p] << " s";
    }
    for (std::size_t m = 0; m < sublayers.size(); ++m)
        EXPECT_NEAR(rvt.sublayers[m].max_strain_percent / series.strain_percent[m], 1.0, c.strain_tolerance)
            << "strain in sublayer " << m + 1 << " at " << rvt.sublayers[m].depth_m << " m";
}

// Wang and Rathje's (2018) site duration on three columns of different
// period and contrast, linear, against the median of the same 200 seeds'
// time series (M 6.5 at 20 km; the median's noise is about 2 %), over seven
// periods within 1.1^3 of each column's first. With the default peak factors
// and durations RVT lies 17 %, 22 % and 28 % above the median there; the
// column's addition to the surface oscillators' durations takes off 0.6,
// 1.1 and 3.2 points of that. Most of the excess is the peak factor's: the
// surface motion near resonance is narrow-band, which Vanmarcke's counts and
// Cartwright and Longuet-Higgins' does not. With Vanmarcke's peak factors and
// Boore and Thompson's (2015) durations, the combination the site duration
// was fit with, RVT lies within 6 % of the median over the same periods, with
// the site's addition or without it.
struct SiteDurationCase {
    const char* name;
    const char* profile_text;  // empty: the built-in example
};

class RvtSiteDuration : public ::testing::TestWithParam<SiteDurationCase> {};

TEST_P(RvtSiteDuration, BringsTheSurfacePsaNearTheColumnsPeriodTowardTheTimeSeriesMedian) {
    const SiteDurationCase& c = GetParam();
    const Profile profile = std::string(c.profile_text).empty() ? builtin_profile()
                                                                : read_profile_text(c.profile_text, c.name, "");
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile);
    const PointSource source{6.5, 20.0, 1};
    const RvtMotion input = point_source_rvt_motion(source);
    const auto run = [&](bool site_duration, bool as_fit) {
        RvtSiteOptions options;
        options.magnitude = source.magnitude;
        options.site_duration = site_duration;
        if (as_fit) {
            options.peak_factor = PeakFactorMethod::vanmarcke;
            options.oscillator = {DurationModel::boore_thompson_2015, CrustRegion::wna,
                                  *boore_thompson_coefficients(DurationModel::boore_thompson_2015, CrustRegion::wna,
                                                               source.magnitude, source.distance_km)};
        }
        return run_rvt_site(profile, sublayers, input, MotionType::outcrop, options);
    };
    const RvtSiteResults plain = run(false, false), site = run(true, false);
    const RvtSiteResults fit_plain = run(false, true), fit_site = run(true, true);
    ASSERT_EQ(site.site_modes.frequency_hz.size(), 3u);
    const double site_period_s = 1 / site.site_modes.frequency_hz[0];
    std::vector<double> periods;
    for (int i = -3; i <= 3; ++i) periods.push_back(site_period_s * std::pow(1.1, i));
    const TimeSeriesMedians series = time_series_medians(profile, sublayers, source, false, periods);
    const auto worst = [&](const RvtSiteResults& rvt) {
        double largest = 0;
        for (std::size_t p = 0; p < periods.size(); ++p)
            largest = std::max(largest,
                               std::abs(at_period(rvt.period_s, rvt.surface_psa_g, periods[p]) / series.surface_psa[p] - 1));
        return largest;
    };
    EXPECT_LT(worst(site), worst(plain) - 0.005) << "the site's duration at the first period " << site_period_s << " s";
    EXPECT_LT(worst(plain), 0.32);
    EXPECT_LT(worst(fit_plain), 0.06);
    EXPECT_LT(worst(fit_site), 0.06);
    // Far from the column's modes the surface durations are the model's alone.
    EXPECT_EQ(at_period(site.period_s, site.surface_psa_g, 0.05), at_period(plain.period_s, plain.surface_psa_g, 0.05));
    EXPECT_EQ(site.input_psa_g, plain.input_psa_g);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, RvtSiteDuration,
    ::testing::Values(SiteDurationCase{"example", ""},
                      SiteDurationCase{"soft_30m", R"(
[[layer]]
thickness = 30.0
unit_weight = 18.0
vs = 200.0
curves = { model = "linear", damping = 3.0 }
[bedrock]
vs = 760.0
unit_weight = 22.0
)"},
                      SiteDurationCase{"stiff_60m_on_hard_rock", R"(
[[layer]]
thickness = 60.0
unit_weight = 19.0
vs = 300.0
curves = { model = "linear", damping = 2.0 }
[bedrock]
vs = 1500.0
unit_weight = 22.0
)"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Methods, RvtSite,
                         ::testing::Values(SiteCase{"linear", 20.0, false, 0.10, 0.10},
                                           SiteCase{"equivalent_linear", 20.0, true, 0.15, 0.10},
                                           SiteCase{"equivalent_linear_near", 5.0, true, 0.15, 0.10}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dampmatch_site
