// Random vibration theory's kernel: spectral moments and peak factors
// against their closed forms, and response spectra from a point source's
// Fourier amplitude against time-domain simulations of the same source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/pi.hpp"
#include "motion/synthetic_motion.hpp"
#include "rvt/peak_factors.hpp"
#include "rvt/rvt_motion.hpp"
#include "rvt/rvt_response_spectrum.hpp"
#include "spectra/response_spectrum.hpp"

namespace dampmatch_site {
namespace {

constexpr double euler_gamma = 0.5772156649015329;

// A flat spectrum |A| = 1 up to f_max: m_k = 2 (2 pi)^k f_max^(k+1) / (k+1).
struct FlatSpectrum {
    std::vector<double> frequency_hz, amplitude;
};

FlatSpectrum flat_spectrum(double f_max_hz) {
    FlatSpectrum flat;
    constexpr int count = 20000;
    for (int i = 0; i < count; ++i) {
        flat.frequency_hz.push_back(f_max_hz * std::pow(10.0, -6.0 + 6.0 * i / (count - 1)));
        flat.amplitude.push_back(1.0);
    }
    return flat;
}

TEST(SpectralMoments, OfAFlatSpectrumAreItsClosedForms) {
    const double f_max = 10.0;
    const FlatSpectrum flat = flat_spectrum(f_max);
    const SpectralMoments m = spectral_moments(flat.frequency_hz, flat.amplitude);
    const double w = 2 * pi;
    EXPECT_NEAR(m.m0 / (2 * f_max), 1.0, 1e-6);
    EXPECT_NEAR(m.m1 / (2 * w * f_max * f_max / 2), 1.0, 1e-6);
    EXPECT_NEAR(m.m2 / (2 * w * w * std::pow(f_max, 3) / 3), 1.0, 1e-6);
    EXPECT_NEAR(m.m4 / (2 * std::pow(w, 4) * std::pow(f_max, 5) / 5), 1.0, 1e-6);
}

// A single extremum (or a narrow band with no clumping left to count) peaks
// as a Rayleigh variable: mean sqrt(pi / 2). Many zero crossings N peak as
// Gumbel's extreme: sqrt(2 ln N) + gamma / sqrt(2 ln N).
TEST(PeakFactors, TendToTheirClosedFormsAtTheLimits) {
    EXPECT_NEAR(cartwright_longuet_higgins_peak_factor(1.0, 1.0), std::sqrt(pi / 2), 1e-9);
    EXPECT_NEAR(vanmarcke_peak_factor(50.0, 0.0), std::sqrt(pi / 2), 1e-9);

    // A flat spectrum long enough for a million zero crossings.
    const FlatSpectrum flat = flat_spectrum(10.0);
    const SpectralMoments m = spectral_moments(flat.frequency_hz, flat.amplitude);
    for (double crossings : {1e4, 1e6}) {
        const double duration_s = crossings * pi / std::sqrt(m.m2 / m.m0);
        const double s = std::sqrt(2 * std::log(crossings));
        const double gumbel = s + euler_gamma / s;
        for (PeakFactorMethod method : {PeakFactorMethod::cartwright_longuet_higgins, PeakFactorMethod::vanmarcke}) {
            EXPECT_NEAR(peak_factor(method, m, duration_s) / gumbel, 1.0, 0.01)
                << peak_factor_method_name(method) << " at " << crossings << " zero crossings";
        }
    }
}

TEST(PeakFactors, GrowWithTheNumberOfCrossings) {
    double last_clh = 0, last_v = 0;
    for (double n : {2.0, 5.0, 20.0, 100.0, 1000.0}) {
        const double clh = cartwright_longuet_higgins_peak_factor(n, 1.5 * n);
        const double v = vanmarcke_peak_factor(n, 0.5);
        EXPECT_GT(clh, last_clh);
        EXPECT_GT(v, last_v);
        last_clh = clh;
        last_v = v;
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::vector<double> periods_05_to_2s() {
    std::vector<double> periods;
    for (int i = 0; i <= 16; ++i) periods.push_back(0.05 * std::pow(40.0, i / 16.0));
    return periods;
}

// The median over seeds of the time-domain PSA of the built-in stochastic motion.
std::vector<double> median_time_domain_psa(const PointSource& source, const std::vector<double>& periods) {
    std::vector<std::vector<double>> by_period(periods.size());
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        PointSource seeded = source;
        seeded.seed = seed;
        const Motion motion = synthetic_motion(seeded);
        const std::vector<double> psa = pseudo_spectral_acceleration(motion.accel_g, motion.dt_s, periods);
        for (std::size_t p = 0; p < periods.size(); ++p) by_period[p].push_back(psa[p]);
    }
    std::vector<double> medians;
    for (const auto& values : by_period) medians.push_back(median(values));
    return medians;
}

// The built-in motion (M 6.5 at 20 km), 300 seeds: their median lies within
// about 2 % of the population's, 40 would leave 6 %. Where the oscillator's own
// duration outlasts the motion's (long periods), the rms duration of an
// oscillator's response over-estimates the peak: by up to a fifth at 2 s for
// the default, less for the first-passage peak factor.
struct BandCase {
    PeakFactorMethod method;
    double from_s, to_s, tolerance;
};

TEST(RvtPointSource, PsaMatchesTheMedianOfTimeDomainSimulations) {
    const PointSource source{};
    const std::vector<double> periods = periods_05_to_2s();
    const RvtMotion motion = point_source_rvt_motion(source);
    const std::vector<double> simulated = median_time_domain_psa(source, periods);
    const BandCase cases[] = {
        {PeakFactorMethod::cartwright_longuet_higgins, 0.05, 1.0, 0.10},
        {PeakFactorMethod::cartwright_longuet_higgins, 1.0, 2.0, 0.25},
        {PeakFactorMethod::vanmarcke, 0.05, 2.0, 0.12},
    };
    for (const BandCase& band : cases) {
        const RvtSpectrum rvt =
            rvt_response_spectrum(motion.frequency_hz, motion.fas_g_s, motion.duration_s, periods, band.method);
        for (std::size_t p = 0; p < periods.size(); ++p) {
            if (periods[p] < band.from_s * 0.999 || periods[p] > band.to_s * 1.001) continue;
            EXPECT_NEAR(rvt.psa[p] / simulated[p], 1.0, band.tolerance)
                << peak_factor_method_name(band.method) << " at " << periods[p] << " s: " << rvt.psa[p]
                << " g, simulated " << simulated[p] << " g";
        }
    }
}

}  // namespace
}  // namespace dampmatch_site
