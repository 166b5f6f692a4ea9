// Pseudo-spectral acceleration against the closed-form response of a damped
// oscillator and against its limits at very short and very long periods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "spectra/response_spectrum.hpp"

namespace dampmatch_site {
namespace {

constexpr double pi = 3.14159265358979323846;

TEST(SpectrumPeriods, AreAHundredLogSpacedFromTenMillisecondsToTenSeconds) {
    const std::vector<double> periods = spectrum_periods();
    ASSERT_EQ(periods.size(), 100u);
    EXPECT_DOUBLE_EQ(periods.front(), 0.01);
    EXPECT_DOUBLE_EQ(periods.back(), 10.0);
    for (std::size_t i = 1; i < periods.size(); ++i)
        EXPECT_NEAR(std::log10(periods[i] / periods[i - 1]), 3.0 / 99, 1e-12) << i;
}

// A sine that swells in slowly and then holds, so that the oscillator is in
// its steady state: amplitude A / sqrt((1 - r^2)^2 + (2 xi r)^2) in PSA terms,
// r the ratio of the sine's frequency to the oscillator's.
std::vector<double> swelling_sine(double amplitude, double frequency_hz, double dt, double ramp_s, double hold_s) {
    const auto count = static_cast<std::size_t>((ramp_s + hold_s) / dt);
    std::vector<double> accel(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = i * dt;
        const double envelope = t < ramp_s ? 0.5 * (1 - std::cos(pi * t / ramp_s)) : 1.0;
        accel[i] = amplitude * envelope * std::sin(2 * pi * frequency_hz * t);
    }
    return accel;
}

TEST(PseudoSpectralAcceleration, MatchesTheSteadyStateResponseToALongSine) {
    const double amplitude = 0.3, frequency = 1.0, dt = 0.002;
    const std::vector<double> accel = swelling_sine(amplitude, frequency, dt, 60, 100);
    const std::vector<double> periods = {0.05, 0.2, 0.5, 0.8, 1.0, 1.25, 2.0, 5.0};
    for (double damping : {0.02, 0.05, 0.2}) {
        const std::vector<double> psa = pseudo_spectral_acceleration(accel, dt, periods, damping);
        for (std::size_t j = 0; j < periods.size(); ++j) {
            const double r = frequency * periods[j];
            const double expected = amplitude / std::hypot(1 - r * r, 2 * damping * r);
            EXPECT_NEAR(psa[j], expected, 2e-3 * expected) << periods[j] << " s, damping " << damping;
        }
    }
}

// A rough but piecewise-linear record with a marked peak.
std::vector<double> rough_record(double dt, double duration_s) {
    std::vector<double> accel(static_cast<std::size_t>(duration_s / dt));
    for (std::size_t i = 0; i < accel.size(); ++i) {
        const double t = i * dt;
        accel[i] = 0.2 * std::sin(2 * pi * 1.3 * t) + 0.1 * std::sin(2 * pi * 7.1 * t + 1) +
                   0.05 * std::cos(2 * pi * 17.3 * t);
    }
    return accel;
}

double peak_abs(const std::vector<double>& values) {
    double peak = 0;
    for (double v : values) peak = std::max(peak, std::abs(v));
    return peak;
}

// Far below the step the oscillator follows the ground: PSA is the PGA.
TEST(PseudoSpectralAcceleration, TendsToThePeakGroundAccelerationAtShortPeriods) {
    for (double dt : {0.01, 0.005}) {
        const std::vector<double> accel = rough_record(dt, 10);
        const std::vector<double> psa = pseudo_spectral_acceleration(accel, dt, {1e-4, 1e-3}, 0.05);
        EXPECT_NEAR(psa[0], peak_abs(accel), 1e-3 * peak_abs(accel)) << dt;
        EXPECT_NEAR(psa[1], peak_abs(accel), 1e-2 * peak_abs(accel)) << dt;
    }
}

// Far above the record's length the mass stays put: the relative
// displacement is the ground's, which for a piecewise-linear acceleration
// integrates exactly.
TEST(PseudoSpectralAcceleration, TendsToThePeakGroundDisplacementAtLongPeriods) {
    const double dt = 0.005;
    std::vector<double> accel(static_cast<std::size_t>(1.0 / dt) + 1);
    for (std::size_t i = 0; i < accel.size(); ++i) accel[i] = std::sin(2 * pi * i * dt);
    double velocity = 0, displacement = 0, peak_displacement = 0;
    for (std::size_t i = 0; i + 1 < accel.size(); ++i) {
        displacement += velocity * dt + (2 * accel[i] + accel[i + 1]) * dt * dt / 6;
        velocity += (accel[i] + accel[i + 1]) * dt / 2;
        peak_displacement = std::max(peak_displacement, std::abs(displacement));
    }
    const double period = 100;
    const double psa = pseudo_spectral_acceleration(accel, dt, {period}, 0.05)[0];
    EXPECT_NEAR(psa * std::pow(period / (2 * pi), 2), peak_displacement, 5e-3 * peak_displacement);
}

// The periods of a spectrum run side by side, each lane the same arithmetic
// as a period alone: the spectrum is the same to the bit, whichever periods
// share a run (split steps at the short ones included).
TEST(PseudoSpectralAcceleration, EachPeriodTheSameToTheBitAloneOrAmongOthers) {
    const double dt = 0.005;
    const std::vector<double> accel = rough_record(dt, 30);
    const std::vector<double> periods = spectrum_periods();
    const std::vector<double> together = pseudo_spectral_acceleration(accel, dt, periods, 0.05);
    for (std::size_t j = 0; j < periods.size(); ++j) {
        const std::vector<double> alone = pseudo_spectral_acceleration(accel, dt, {periods[j]}, 0.05);
        EXPECT_EQ(alone[0], together[j]) << periods[j] << " s";
    }
}

// Shared among threads, each group of periods is still run alone.
TEST(PseudoSpectralAcceleration, TheSameToTheBitOnAnyNumberOfThreads) {
    const double dt = 0.005;
    const std::vector<double> accel = rough_record(dt, 30);
    const std::vector<double> periods = spectrum_periods();
    const std::vector<double> one = pseudo_spectral_acceleration(accel, dt, periods, 0.05, 1);
    for (int threads : {2, 3, 16}) {
        EXPECT_EQ(pseudo_spectral_acceleration(accel, dt, periods, 0.05, threads), one) << threads << " threads";
    }
}

TEST(PseudoSpectralAcceleration, RefusesWhatHasNoResponse) {
    const std::vector<double> accel = {0, 1, 0};
    EXPECT_THROW(pseudo_spectral_acceleration(accel, 0.0, {1.0}), std::invalid_argument);
    EXPECT_THROW(pseudo_spectral_acceleration(accel, 0.01, {0.0}), std::invalid_argument);
    EXPECT_THROW(pseudo_spectral_acceleration(accel, 0.01, {1.0}, 1.0), std::invalid_argument);
}

}  // namespace
}  // namespace dampmatch_site
