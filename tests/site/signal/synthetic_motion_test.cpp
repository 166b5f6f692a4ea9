// The built-in point-source motion against the theory it comes from: its
// Fourier amplitude follows the target spectrum, its peak is the one
// random-vibration theory gives for the same source (0.07 g at M 6.5, 20 km),
// its peak displacement that of the source's own displacement pulse, and it
// starts and ends at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "motion/integration_from_rest.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "reading/input_error.hpp"
#include "spectra/fourier.hpp"

namespace dampmatch_site {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double g_cm_s2 = 980.665;

// The target in its own units: a source spectrum C M0 (2 pi f)^2 / R that
// rises as f^2 well below the corner frequency and stays level above it,
// where only the path (Q) and site (kappa) terms bend it down.
TEST(PointSourceSpectrum, HasTheSourceLevelAndTheAttenuationOfItsParameters) {
    const PointSource source;
    const double moment = std::pow(10.0, 1.5 * 6.5 + 16.05);
    const double c = 0.55 * 2 / std::sqrt(2.0) / (4 * pi * 2.8 * std::pow(3.5e5, 3));
    const double fc = 4.906e6 * 3.5 * std::cbrt(100 / moment);
    EXPECT_NEAR(fc, 0.20, 0.01);
    const auto attenuation = [](double f) {
        return std::exp(-pi * f * 20 / (180 * std::pow(f, 0.45) * 3.5)) * std::exp(-pi * 0.04 * f);
    };
    const double f_low = 0.002;
    const double low = c * moment * std::pow(2 * pi * f_low, 2) / 20e5 * attenuation(f_low);
    EXPECT_NEAR(point_source_fourier_amplitude(source, f_low), low, 1e-3 * low);
    const double level = c * moment * std::pow(2 * pi * fc, 2) / 20e5;
    for (double f_high : {5.0, 20.0}) {
        const double expected = level * attenuation(f_high);
        EXPECT_NEAR(point_source_fourier_amplitude(source, f_high), expected, 2e-3 * expected) << f_high;
    }
    EXPECT_EQ(point_source_fourier_amplitude(source, 0.0), 0.0);
}

// sqrt of the motion's Fourier power over the target's in each band.
std::vector<double> band_ratios(const PointSource& source, const double (*bands)[2], std::size_t count,
                                std::vector<double>* power = nullptr, std::vector<double>* target_power = nullptr) {
    const Motion motion = synthetic_motion(source);
    std::vector<double> accel_cm_s2 = motion.accel_g;
    for (double& a : accel_cm_s2) a *= g_cm_s2;
    const Spectrum spectrum = forward_spectrum(accel_cm_s2, motion.dt_s, fft_length(accel_cm_s2.size()));
    std::vector<double> ratios;
    for (std::size_t b = 0; b < count; ++b) {
        double measured = 0, target = 0;
        for (std::size_t k = 0; k < spectrum.values.size(); ++k) {
            const double f = k * spectrum.df_hz;
            if (f < bands[b][0] || f >= bands[b][1]) continue;
            measured += std::norm(spectrum.values[k]);
            target += std::pow(point_source_fourier_amplitude(source, f), 2);
        }
        ratios.push_back(std::sqrt(measured / target));
        if (power) (*power)[b] += measured;
        if (target_power) (*target_power)[b] += target;
    }
    return ratios;
}

// One motion is one random draw: its spectrum scatters about the target
// (about 25 % in an octave), so single motions are held to wide bands and
// the mean of several to narrow ones. A transform scaled wrongly by dt would
// miss by a factor of 200.
TEST(SyntheticMotion, FourierAmplitudeFollowsTheTarget) {
    const double wide[][2] = {{0.5, 2}, {2, 5}, {5, 10}};
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        const std::vector<double> ratios = band_ratios({6.5, 20.0, seed}, wide, 3);
        for (std::size_t b = 0; b < 3; ++b) {
            EXPECT_GT(ratios[b], 1 / 1.5) << "seed " << seed << ", " << wide[b][0] << " to " << wide[b][1] << " Hz";
            EXPECT_LT(ratios[b], 1.5) << "seed " << seed << ", " << wide[b][0] << " to " << wide[b][1] << " Hz";
        }
    }
    const double narrow[][2] = {{0.5, 1}, {1, 2}, {2, 4}, {4, 7}, {7, 10}};
    std::vector<double> power(5, 0.0), target(5, 0.0);
    for (std::uint64_t seed = 1; seed <= 8; ++seed) band_ratios({6.5, 20.0, seed}, narrow, 5, &power, &target);
    for (std::size_t b = 0; b < 5; ++b) {
        const double ratio = std::sqrt(power[b] / target[b]);
        EXPECT_GT(ratio, 1 / 1.2) << narrow[b][0] << " to " << narrow[b][1] << " Hz, 8 seeds";
        EXPECT_LT(ratio, 1.2) << narrow[b][0] << " to " << narrow[b][1] << " Hz, 8 seeds";
    }
}

TEST(SyntheticMotion, HasTheStepAndLengthOfItsDuration) {
    const Motion motion = synthetic_motion({6.5, 20.0, 1});
    EXPECT_DOUBLE_EQ(motion.dt_s, 0.005);
    // A quiet lead of 1/fc = 5.0 s, twice (1/fc + 0.05 R) = 12 s of window,
    // as much quiet time again.
    EXPECT_GE(motion.accel_g.size() * motion.dt_s, 28.0);
    EXPECT_LT(motion.accel_g.size() * motion.dt_s, 30.0);
    // The record starts at rest, and the shaking has died away before it ends.
    const double peak = peak_abs(motion.accel_g);
    std::vector<double> first_second(motion.accel_g.begin(), motion.accel_g.begin() + 200);
    EXPECT_LT(peak_abs(first_second), 1e-3 * peak);
    std::vector<double> last_quarter(motion.accel_g.end() - motion.accel_g.size() / 4, motion.accel_g.end());
    EXPECT_LT(peak_abs(last_quarter), 0.1 * peak);
}

TEST(SyntheticMotion, PeakIsNearTheRandomVibrationEstimate) {
    const double first = peak_abs(synthetic_motion(PointSource{6.5, 20.0, 1}).accel_g);
    EXPECT_GT(first, 0.03);
    EXPECT_LT(first, 0.15);
    std::vector<double> peaks;
    for (std::uint64_t seed = 1; seed <= 9; ++seed) peaks.push_back(peak_abs(synthetic_motion({6.5, 20.0, seed}).accel_g));
    std::nth_element(peaks.begin(), peaks.begin() + 4, peaks.end());
    EXPECT_GT(peaks[4], 0.05);
    EXPECT_LT(peaks[4], 0.095);
}

// The standard generator fixes the sequence of a seed, so the peak is known:
// a motion computed in cm/s2 and turned into g with another g than 980.665
// moves it by 3e-4.
TEST(SyntheticMotion, PeakOfTheFirstSeedIsPinned) {
    const double pinned_peak_g = 0.07005168806285816;
    EXPECT_NEAR(peak_abs(synthetic_motion(PointSource{6.5, 20.0, 1}).accel_g) / pinned_peak_g, 1.0, 1e-6);
}

double peak_of(const std::vector<double>& values) {
    double peak = 0;
    for (double v : values) peak = std::max(peak, std::abs(v));
    return peak;
}

// The velocity and displacement every output integrates (trapezoid and
// average-acceleration steps, from rest) are zero at the last sample to the
// rounding of those sums over some 6000 samples (about 1e-14 of the peaks);
// 1e-9 leaves room for the fit's conditioning. The taper makes the first
// acceleration exactly 0; the correction, which keeps the last at 0, leaves
// it at rounding. Before the correction the
// record ended 3.6 mm away from where it started.
TEST(SyntheticMotion, StartsAndEndsAtRest) {
    for (const PointSource& source : {PointSource{6.5, 20.0, 1}, PointSource{6.5, 20.0, 2}, PointSource{5.0, 10.0, 3},
                                      PointSource{7.5, 20.0, 1}, PointSource{6.5, 100.0, 1}}) {
        const Motion motion = synthetic_motion(source);
        const VelocityAndDisplacement histories = integrate_from_rest(motion.accel_g, motion.dt_s, 9.81);
        const std::string name = motion.name;
        EXPECT_EQ(motion.accel_g.front(), 0.0) << name;
        EXPECT_LT(std::abs(motion.accel_g.back()), 1e-12 * peak_abs(motion.accel_g)) << name;
        EXPECT_LT(std::abs(histories.velocity_m_s.back()), 1e-9 * peak_of(histories.velocity_m_s)) << name;
        EXPECT_LT(std::abs(histories.displacement_m.back()), 1e-9 * peak_of(histories.displacement_m)) << name;
    }
}

// Through the quiet lead before the noise starts (1/fc = 5 s at M 6.5) the
// ground stays still: a zero-phase source spreads the strong part's long
// periods back into it, and the ground moved one way, 0.035 m/s (39 % of the
// PGV) and 2.8 cm (24 % of the PGD) by the time the shaking began.
TEST(SyntheticMotion, IsAtRestBeforeTheShaking) {
    const double lead_s = 5.0;
    for (std::uint64_t seed = 1; seed <= 9; ++seed) {
        const Motion motion = synthetic_motion({6.5, 20.0, seed});
        const VelocityAndDisplacement histories = integrate_from_rest(motion.accel_g, motion.dt_s, 9.81);
        const auto lead = static_cast<std::ptrdiff_t>(lead_s / motion.dt_s);
        const std::vector<double> lead_velocity(histories.velocity_m_s.begin(), histories.velocity_m_s.begin() + lead);
        const std::vector<double> lead_displacement(histories.displacement_m.begin(),
                                                    histories.displacement_m.begin() + lead);
        EXPECT_LT(peak_of(lead_velocity), 0.03 * peak_of(histories.velocity_m_s)) << "seed " << seed;
        EXPECT_LT(peak_of(lead_displacement), 0.1 * peak_of(histories.displacement_m)) << "seed " << seed;
    }
}

// The peak displacement is that of recorded earthquakes of the same size and
// distance, and of the source's own pulse. Campbell and Bozorgnia (2008,
// Earthquake Spectra 24(1), 139-171; Table 2's PGD row, Table 3's sigma)
// give a median PGD of 4.6 cm at M 6.5, Rrup = Rjb = 20 km, strike-slip, Ztor
// 0, Vs30 1100 m/s (the point source's crust, 3.5 km/s at its surface, is
// harder than any Vs30 their site term distinguishes), Z2.5 2 km: ln PGD =
// 5.06 (magnitude) - 2.70 (distance) - 0.83 (site), sigma 0.83 in ln. The
// median over 9 seeds lies within a factor 1.5 of it (the zero-phase,
// unfiltered motion's, 8.9 cm, lay 1.9 times above; its seed 1 gave 11.5 cm,
// 0.42 m scaled to 0.3 g). The far-field displacement of an omega-squared
// source is Brune's pulse D0 (2 pi fc)^2 t exp(-2 pi fc t), D0 the
// displacement spectrum's level C M0 / R, whose peak is D0 2 pi fc / e: 7.5 cm
// here; a draw spreads it over the window and the 0.05 Hz low-cut takes off
// the longest periods, so that no seed lies far above it.
TEST(SyntheticMotion, PeakDisplacementIsThatOfSuchEarthquakes) {
    const double recorded_median_m = 0.046;
    const double moment = std::pow(10.0, 1.5 * 6.5 + 16.05);
    const double c = 0.55 * 2 / std::sqrt(2.0) / (4 * pi * 2.8 * std::pow(3.5e5, 3));
    const double fc = 4.906e6 * 3.5 * std::cbrt(100 / moment);
    const double pulse_peak_m = c * moment / 20e5 * 2 * pi * fc / std::exp(1.0) / 100;
    EXPECT_NEAR(pulse_peak_m, 0.075, 0.005);
    std::vector<double> peaks;
    for (std::uint64_t seed = 1; seed <= 9; ++seed) {
        const Motion motion = synthetic_motion({6.5, 20.0, seed});
        peaks.push_back(peak_of(integrate_from_rest(motion.accel_g, motion.dt_s, 9.81).displacement_m));
        EXPECT_LT(peaks.back(), 1.5 * pulse_peak_m) << "seed " << seed;
    }
    std::nth_element(peaks.begin(), peaks.begin() + 4, peaks.end());
    EXPECT_GT(peaks[4], recorded_median_m / 1.5);
    EXPECT_LT(peaks[4], recorded_median_m * 1.5);
}

TEST(SyntheticMotion, IsTheSameForASeedAndOtherForAnother) {
    const Motion a = synthetic_motion({6.5, 20.0, 4});
    const Motion b = synthetic_motion({6.5, 20.0, 4});
    const Motion c = synthetic_motion({6.5, 20.0, 5});
    EXPECT_EQ(a.accel_g, b.accel_g);
    ASSERT_EQ(a.accel_g.size(), c.accel_g.size());
    EXPECT_NE(a.accel_g, c.accel_g);
    EXPECT_EQ(a.name, "synthetic M6.5 at 20 km, seed 4");
}

// Larger and nearer sources shake harder, and longer.
TEST(SyntheticMotion, GrowsWithMagnitudeAndFadesWithDistance) {
    const Motion base = synthetic_motion({6.5, 20.0, 1});
    const Motion larger = synthetic_motion({7.5, 20.0, 1});
    const Motion farther = synthetic_motion({6.5, 80.0, 1});
    EXPECT_GT(peak_abs(larger.accel_g), peak_abs(base.accel_g));
    EXPECT_GT(larger.accel_g.size(), base.accel_g.size());
    EXPECT_LT(peak_abs(farther.accel_g), peak_abs(base.accel_g));
}

TEST(SyntheticMotion, RefusesSourcesOutsideItsRange) {
    for (const PointSource& source : {PointSource{12, 20, 1}, PointSource{6.5, 0, 1}, PointSource{6.5, -5, 1},
                                      PointSource{std::nan(""), 20, 1}})
        EXPECT_THROW(synthetic_motion(source), InputError) << source.magnitude << " " << source.distance_km;
}

}  // namespace
}  // namespace dampmatch_site
