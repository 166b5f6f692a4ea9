// Transforms scaled as the continuous Fourier transform, checked against
// analytic transforms; Konno-Ohmachi smoothing against its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "reading/input_error.hpp"
#include "spectra/fourier.hpp"
#include "spectra/surface_spectra.hpp"

namespace dampmatch_site {
namespace {

constexpr double pi = 3.14159265358979323846;

bool has_only_small_factors(std::size_t n) {
    for (std::size_t f : {2, 3, 5})
        while (n % f == 0) n /= f;
    return n == 1;
}

TEST(FftLength, IsTheSmallestFastLengthAtLeastTheMinimum) {
    for (std::size_t minimum : {1u, 3u, 5u, 100u, 4097u, 8192u, 12001u, 100003u}) {
        const std::size_t n = fft_length(minimum);
        EXPECT_GE(n, minimum);
        EXPECT_EQ(n % 4, 0u) << n;
        EXPECT_TRUE(has_only_small_factors(n)) << n;
        for (std::size_t smaller = minimum; smaller < n; ++smaller)
            EXPECT_FALSE(smaller % 4 == 0 && has_only_small_factors(smaller)) << minimum << " could take " << smaller;
    }
}

TEST(FourierTransform, RoundTripReturnsTheSamples) {
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> uniform(-1, 1);
    // Lengths the real transform takes at half length, and ones it does not.
    for (std::size_t length : {1000u, 1002u, 1001u}) {
        std::vector<double> samples(900);
        for (double& s : samples) s = uniform(generator);
        const double dt = 0.02;
        const Spectrum spectrum = forward_spectrum(samples, dt, length);
        ASSERT_EQ(spectrum.values.size(), length / 2 + 1);
        EXPECT_DOUBLE_EQ(spectrum.df_hz, 1 / (length * dt));
        const std::vector<double> back = inverse_spectrum(spectrum, length, dt, length);
        for (std::size_t i = 0; i < length; ++i)
            EXPECT_NEAR(back[i], i < samples.size() ? samples[i] : 0.0, 1e-12) << "length " << length << " at " << i;
        EXPECT_EQ(inverse_spectrum(spectrum, length, dt, 10).size(), 10u);
    }
}

// exp(-(t - t0)^2 / (2 s^2)) transforms to s sqrt(2 pi) exp(-2 pi^2 s^2 f^2)
// exp(-2 pi i f t0): the scale pins the factor dt, the phase the sign.
// The peak of the first samples, taken before they are scaled, is the bits of
// the largest scaled sample: over sizes where the scale's rounding differs
// from one sample to the next, down to the subnormal, and over counts that
// leave the largest sample out.
TEST(FourierTransform, PeakOfTheInverseIsThePeakOfItsSamples) {
    std::mt19937_64 generator(11);
    std::uniform_real_distribution<double> uniform(-1, 1);
    for (std::size_t length : {1000u, 1002u}) {
        for (double size : {1.0, 3e-300, 7e-310, 2e290}) {
            std::vector<double> samples(900);
            for (double& s : samples) s = size * uniform(generator);
            const FourierTransform transform = make_fourier_transform(length, 0.013);
            Spectrum spectrum;
            forward_spectrum(transform, samples, spectrum);
            std::vector<double> scaled, unscaled;
            inverse_spectrum(transform, spectrum, scaled);
            for (std::size_t count : {0u, 1u, 37u, 900u, static_cast<unsigned>(length)}) {
                double peak = 0;
                for (std::size_t k = 0; k < count; ++k) peak = std::max(peak, std::abs(scaled[k]));
                EXPECT_EQ(inverse_spectrum_peak(transform, spectrum, unscaled, count), peak)
                    << "length " << length << ", size " << size << ", count " << count;
            }
        }
    }
}

TEST(FourierTransform, GaussianPulseMatchesItsAnalyticTransform) {
    const double dt = 0.005, sigma = 0.1, t0 = 2.0;
    std::vector<double> pulse(1000);
    for (std::size_t i = 0; i < pulse.size(); ++i) pulse[i] = std::exp(-std::pow(i * dt - t0, 2) / (2 * sigma * sigma));
    const std::size_t length = fft_length(pulse.size());
    const Spectrum spectrum = forward_spectrum(pulse, dt, length);
    const double peak = sigma * std::sqrt(2 * pi);
    for (std::size_t k = 0; k < spectrum.values.size(); k += 7) {
        const double f = k * spectrum.df_hz;
        const std::complex<double> expected =
            peak * std::exp(-2 * pi * pi * sigma * sigma * f * f) * std::polar(1.0, -2 * pi * f * t0);
        EXPECT_NEAR(std::abs(spectrum.values[k] - expected), 0.0, 1e-12 * peak) << f << " Hz";
    }
}

TEST(FourierTransform, RefusesLengthsThatDoNotFit) {
    const std::vector<double> samples(10, 1.0);
    EXPECT_THROW(forward_spectrum(samples, 0.01, 8), std::invalid_argument);
    const Spectrum spectrum = forward_spectrum(samples, 0.01, 16);
    EXPECT_THROW(inverse_spectrum(spectrum, 20, 0.01, 20), std::invalid_argument);
    EXPECT_THROW(inverse_spectrum(spectrum, 16, 0.01, 17), std::invalid_argument);
}

double window(double f, double fc, double b) {
    const double x = b * std::log10(f / fc);
    return x == 0 ? 1.0 : std::pow(std::sin(x) / x, 4);
}

std::vector<double> linear_bins(std::size_t count, double df) {
    std::vector<double> f(count);
    for (std::size_t i = 0; i < count; ++i) f[i] = i * df;
    return f;
}

TEST(KonnoOhmachi, FlatSpectrumStaysFlat) {
    const std::vector<double> f = linear_bins(4000, 0.025);
    const std::vector<double> flat(f.size(), 3.5);
    const std::vector<double> at = {0.05, 0.3, 1.0, 2.5, 10.0, 50.0, 99.0};
    for (double b : {20.0, 40.0, 100.0}) {
        const std::vector<double> smoothed = konno_ohmachi(f, flat, at, b);
        for (std::size_t j = 0; j < at.size(); ++j) EXPECT_NEAR(smoothed[j], 3.5, 1e-12) << at[j] << " Hz, b " << b;
    }
}

// On bins evenly spaced in log frequency (spacing d), the window's weights sum
// to its integral, 2 pi / 3, over b d: a spike of 1 smooths to the window's
// shape times b d / (2 pi / 3).
TEST(KonnoOhmachi, SpikeSpreadsToTheNormalisedWindow) {
    const double b = 40, d = 1e-3;
    std::vector<double> f, amplitude;
    for (int i = -2000; i <= 2000; ++i) {
        f.push_back(5.0 * std::pow(10.0, i * d));
        amplitude.push_back(i == 0 ? 1.0 : 0.0);
    }
    std::vector<double> at;
    for (double ratio = 0.7; ratio < 1.4; ratio += 0.0123) at.push_back(5.0 * ratio);
    at.push_back(5.0);
    const std::vector<double> smoothed = konno_ohmachi(f, amplitude, at, b);
    const double scale = b * d / (2 * pi / 3);
    for (std::size_t j = 0; j < at.size(); ++j)
        EXPECT_NEAR(smoothed[j], scale * window(5.0, at[j], b), 1e-4 * scale) << at[j] << " Hz";
}

// The default bandwidth is 40: a spike at 5 Hz leaves nothing where that
// window has its first zero, b log10(f / fc) = pi, and some at its centre.
TEST(KonnoOhmachi, DefaultBandwidthIsForty) {
    const std::vector<double> f = linear_bins(4001, 0.0025);
    std::vector<double> amplitude(f.size(), 0.0);
    amplitude[2000] = 1.0;
    const double first_zero_hz = 5.0 / std::pow(10.0, pi / 40);
    const std::vector<double> smoothed = konno_ohmachi(f, amplitude, {first_zero_hz, 5.0});
    EXPECT_GT(smoothed[1], 1e-3);
    EXPECT_LT(smoothed[0], 1e-9 * smoothed[1]);
}

// The window is cut where its weights no longer matter; against the full sum
// over every bin, on a rough spectrum and from the lowest bins to the highest.
TEST(KonnoOhmachi, MatchesTheSumOverEveryBin) {
    const std::vector<double> f = linear_bins(3000, 0.05);
    std::mt19937_64 generator(3);
    std::uniform_real_distribution<double> uniform(0.1, 10);
    std::vector<double> amplitude(f.size());
    for (double& a : amplitude) a = uniform(generator);
    std::vector<double> at;
    for (double fc = 0.05; fc < 150; fc *= 1.37) at.push_back(fc);
    const double b = 40;
    const std::vector<double> smoothed = konno_ohmachi(f, amplitude, at, b);
    for (std::size_t j = 0; j < at.size(); ++j) {
        double weighted = 0, total = 0;
        for (std::size_t i = 1; i < f.size(); ++i) {
            const double w = window(f[i], at[j], b);
            weighted += w * amplitude[i];
            total += w;
        }
        EXPECT_NEAR(smoothed[j], weighted / total, 1e-4 * weighted / total) << at[j] << " Hz";
    }
}

// The windows made once smooth to the bits of the function that makes them
// for each spectrum: five spectra (four side by side and one alone), windows
// wide and cut, near 0 Hz where every bin counts, at 0 Hz, and beyond the last
// bin.
TEST(KonnoOhmachi, WindowsMadeOnceGiveTheSameBits) {
    const std::vector<double> f = linear_bins(2000, 0.05);
    std::mt19937_64 generator(11);
    std::uniform_real_distribution<double> uniform(0.0, 10);
    std::vector<std::vector<double>> amplitudes(5, std::vector<double>(f.size()));
    for (auto& amplitude : amplitudes)
        for (double& a : amplitude) a = uniform(generator);
    const std::vector<double> at{0.0, 0.02, 0.1, 0.5, 2.0, 10.0, 60.0, 99.9, 500.0};
    for (double b : {20.0, 40.0}) {
        const KonnoOhmachiWindows windows = konno_ohmachi_windows(f, at, b);
        const std::vector<std::vector<double>> together = konno_ohmachi(windows, amplitudes);
        for (std::size_t s = 0; s < amplitudes.size(); ++s) {
            const std::vector<double> alone = konno_ohmachi(f, amplitudes[s], at, b);
            ASSERT_EQ(together[s].size(), at.size());
            for (std::size_t j = 0; j < at.size(); ++j) {
                EXPECT_EQ(together[s][j], alone[j]) << "spectrum " << s << " at " << at[j] << " Hz, b " << b;
            }
            EXPECT_EQ(konno_ohmachi(windows, amplitudes[s]), alone);
        }
    }
    EXPECT_THROW(konno_ohmachi(konno_ohmachi_windows(f, at, 40), std::vector<double>(f.size() - 1, 1.0)),
                 std::invalid_argument);
}

// From 0.1 Hz, 100 a decade, up to the highest frequency; never one alone,
// which would be spaced by 0 / 0 (the steps of 4 s once gave that).
TEST(AmplificationFrequencies, SpanTheirRangeOrAreRefused) {
    const std::vector<double> decade = amplification_frequencies(1.0);
    ASSERT_EQ(decade.size(), 101u);
    EXPECT_DOUBLE_EQ(decade.front(), 0.1);
    EXPECT_DOUBLE_EQ(decade.back(), 1.0);
    for (double max_hz : {0.1, 0.1005, 0.0988, 0.0, std::nan("")}) {
        EXPECT_THROW(amplification_frequencies(max_hz), std::invalid_argument) << max_hz;
    }
}

// Where the input carries nothing (or overflowed), no ratio exists: an error,
// not a nan in the file.
TEST(FourierAmplification, RefusesAnInputWithoutAmplitude) {
    const std::vector<double> at_hz = {0.5, 1.0};
    const std::vector<double> surface(64, 0.01);
    for (const std::vector<double>& input : {std::vector<double>{1.0, 0.0}, std::vector<double>{1.0, std::nan("")}}) {
        EXPECT_THROW(fourier_amplification(input, surface, 0.01, at_hz), InputError);
    }
    EXPECT_NO_THROW(fourier_amplification({1.0, 2.0}, surface, 0.01, at_hz));
}

}  // namespace
}  // namespace dampmatch_site
