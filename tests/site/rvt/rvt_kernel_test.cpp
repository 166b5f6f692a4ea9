// Random vibration theory's kernel: spectral moments and peak factors
// against their closed forms, the oscillator's rms duration and the response
// spectrum of a given Fourier amplitude against a peer's, and response spectra
// from a point source's Fourier amplitude against time-domain simulations of
// the same source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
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

// With a whole number N of extrema, 1 - (1 - xi e^(-z^2))^N expands by the
// binomial theorem into exponentials whose integrals are closed:
// peak/rms = sqrt(pi/2) sum_k=1..N (-1)^(k+1) C(N,k) xi^k / sqrt(k).
double binomial_peak_factor(int extrema, double xi) {
    long double sum = 0, choose = 1;
    for (int k = 1; k <= extrema; ++k) {
        choose = choose * (extrema - k + 1) / k;
        sum += (k % 2 == 1 ? 1 : -1) * choose * std::pow(static_cast<long double>(xi), k) / std::sqrt(1.0L * k);
    }
    return static_cast<double>(std::sqrt(pi / 2) * sum);
}

// The counts come from the moments: a narrow band at 1 Hz (as many extrema as
// zero crossings, xi = 1, both 2 f T) and a flat spectrum to 10 Hz (xi =
// m2 / sqrt(m0 m4) = sqrt(5)/3), each over the duration that gives N extrema.
// A wrong moment in either count moves the factor by a percent or more.
struct CountCase {
    const char* name;
    double f_low_hz, f_high_hz, xi;
    int extrema;
};

TEST(PeakFactors, CartwrightLonguetHigginsFromTheMomentsIsTheBinomialSumBetweenTheLimits) {
    const CountCase cases[] = {
        {"narrow band", 0.999, 1.001, 1.0, 3},           {"narrow band", 0.999, 1.001, 1.0, 12},
        {"narrow band", 0.999, 1.001, 1.0, 30},          {"flat", 1e-5, 10.0, std::sqrt(5.0) / 3, 4},
        {"flat", 1e-5, 10.0, std::sqrt(5.0) / 3, 12},    {"flat", 1e-5, 10.0, std::sqrt(5.0) / 3, 40},
    };
    for (const CountCase& c : cases) {
        std::vector<double> frequency_hz, amplitude;
        constexpr int count = 20001;
        for (int i = 0; i < count; ++i) {
            frequency_hz.push_back(c.f_low_hz * std::pow(c.f_high_hz / c.f_low_hz, i / (count - 1.0)));
            amplitude.push_back(1.0);
        }
        const SpectralMoments m = spectral_moments(frequency_hz, amplitude);
        const double duration_s = c.extrema * pi / std::sqrt(m.m4 / m.m2);
        EXPECT_NEAR(peak_factor(PeakFactorMethod::cartwright_longuet_higgins, m, duration_s) /
                        binomial_peak_factor(c.extrema, c.xi),
                    1.0, 1e-5)
            << c.name << ", " << c.extrema << " extrema";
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

// Boore and Joyner (1984) as Boore (2003) writes it, T_gm + T_o g^3 / (g^3 +
// 1/3), g = T_gm f_n, T_o = 1 / (2 pi damping f_n): the figures of pyRVT
// v0.8.1-25-g7535412 (commit 753541226366f17f574fe163d9a5f93129dd5129),
// BooreJoyner1984's rms duration at these points. From an oscillator that
// rings through many of its periods (T_o = 3.1831 s added at 1 Hz and 10 s,
// 10 s at 0.1 Hz) to one the motion hardly excites (g = 0.01); g near 1 holds
// the constant 1/3 and the exponent.
struct DurationCase {
    double ground_s, oscillator_hz, damping, rms_s;
};

TEST(RmsDuration, OfAnOscillatorIsBooreAndJoyners) {
    const DurationCase cases[] = {
        {10.0, 1.0, 0.05, 13.182038},  {100.0, 1.0, 0.05, 103.1830978}, {1.0, 10.0, 0.05, 1.3182038},
        {6.0, 0.5, 0.05, 12.288561},   {1.0, 1.0, 0.05, 3.3873241},     {2.0, 0.2, 0.05, 4.5635696},
        {5.0, 0.2, 0.02, 34.841552},   {0.1, 0.1, 0.05, 0.1000954927},
    };
    for (const DurationCase& c : cases)
        EXPECT_NEAR(oscillator_rms_duration_s(c.ground_s, c.oscillator_hz, c.damping) / c.rms_s, 1.0, 1e-7)
            << c.ground_s << " s at " << c.oscillator_hz << " Hz, " << c.damping * 100 << " %";
}

// A Brune-shaped spectrum, |A| = 0.02 g·s (f/0.5)^2 / (1 + (f/0.5)^2) e^(-pi 0.04 f),
// over 2 s and 10 s: pyRVT v0.8.1-25-g7535412 (commit 7535412263), its
// BooreJoyner1984 calculator (Cartwright and Longuet-Higgins' peak factor
// over the motion's duration, the rms over Boore and Joyner's) on 20000
// log-spaced frequencies from 0.01 to 100 Hz, 5 % damping, gives these PGA
// and PSA in g, to 7 digits. On the program's own grid (256 a decade, the
// moments integrated in log frequency) ours agree within 2e-7.
struct PeerSpectrumCase {
    double duration_s, pga_g;
    std::vector<double> psa_g;  // at peer_periods
};

TEST(RvtResponseSpectrum, OfAGivenFasIsAPeersBooreJoyner1984) {
    const std::vector<double> peer_periods{0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0};
    const PeerSpectrumCase cases[] = {
        {2.0, 0.09601381,
         {0.09761891, 0.1377009, 0.2089196, 0.2184692, 0.1372967, 0.06706485, 0.02191254, 0.003233224,
          0.0007701691}},
        {10.0, 0.05149319,
         {0.05279868, 0.07421925, 0.117128, 0.1318684, 0.09727311, 0.05613682, 0.02139682, 0.002805602,
          0.0004908383}},
    };
    const std::vector<double> frequency_hz = rvt_frequencies();
    std::vector<double> fas;
    for (double f : frequency_hz) fas.push_back(0.02 * std::pow(f / 0.5, 2) / (1 + std::pow(f / 0.5, 2)) *
                                                std::exp(-pi * 0.04 * f));
    for (const PeerSpectrumCase& c : cases) {
        EXPECT_NEAR(rvt_peak(PeakFactorMethod::cartwright_longuet_higgins, frequency_hz, fas, c.duration_s) / c.pga_g,
                    1.0, 1e-4)
            << "PGA over " << c.duration_s << " s";
        const RvtSpectrum rvt = rvt_response_spectrum(frequency_hz, fas, c.duration_s, peer_periods,
                                                      PeakFactorMethod::cartwright_longuet_higgins);
        for (std::size_t p = 0; p < peer_periods.size(); ++p)
            EXPECT_NEAR(rvt.psa[p] / c.psa_g[p], 1.0, 1e-4)
                << "PSA at " << peer_periods[p] << " s over " << c.duration_s << " s";
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::vector<double> periods_05_to_5s() {
    std::vector<double> periods;
    for (int i = 0; i <= 20; ++i) periods.push_back(0.05 * std::pow(100.0, i / 20.0));
    return periods;
}

// The median over seeds of the time-domain PSA of the built-in stochastic motion.
std::vector<double> median_time_domain_psa(const PointSource& source, const std::vector<double>& periods,
                                           int seeds) {
    std::vector<std::vector<double>> by_period(periods.size());
    for (int seed = 1; seed <= seeds; ++seed) {
        PointSource seeded = source;
        seeded.seed = static_cast<std::uint64_t>(seed);
        const Motion motion = synthetic_motion(seeded);
        const std::vector<double> psa = pseudo_spectral_acceleration(motion.accel_g, motion.dt_s, periods);
        for (std::size_t p = 0; p < periods.size(); ++p) by_period[p].push_back(psa[p]);
    }
    std::vector<double> medians;
    for (const auto& values : by_period) medians.push_back(median(values));
    return medians;
}

// The built-in motion (M 6.5 at 20 km). Over seeds ln PSA spreads with a
// standard deviation from 0.13 at 0.05 s to 0.42 at 5 s; a median of n seeds
// has a standard error of about 1.25 sigma / sqrt(n) in ln, so 4000 seeds
// leave 0.8 % at 5 s (1000 would leave 1.7 %, 300 3 %). The default lies
// 6 % below the median at 0.06 s and 9 % above it at 2.5 s; the first-passage
// peak factor, over the same rms duration, up to 12 % below it (at 1.6 s).
struct BandCase {
    PeakFactorMethod method;
    double tolerance;
};

TEST(RvtPointSource, PsaMatchesTheMedianOfTimeDomainSimulations) {
    const PointSource source{};
    const std::vector<double> periods = periods_05_to_5s();
    const RvtMotion motion = point_source_rvt_motion(source);
    const std::vector<double> simulated = median_time_domain_psa(source, periods, 4000);
    const BandCase cases[] = {
        {PeakFactorMethod::cartwright_longuet_higgins, 0.10},
        {PeakFactorMethod::vanmarcke, 0.13},
    };
    for (const BandCase& band : cases) {
        const RvtSpectrum rvt =
            rvt_response_spectrum(motion.frequency_hz, motion.fas_g_s, motion.duration_s, periods, band.method);
        for (std::size_t p = 0; p < periods.size(); ++p) {
            EXPECT_NEAR(rvt.psa[p] / simulated[p], 1.0, band.tolerance)
                << peak_factor_method_name(band.method) << " at " << periods[p] << " s: " << rvt.psa[p]
                << " g, simulated " << simulated[p] << " g";
        }
    }
}

}  // namespace
}  // namespace dampmatch_site
