// The frequency-dependent equivalent-linear method: the equivalent-linear
// method itself where the strains leave the curves at their first points,
// and at large strains a high-frequency response between the linear
// method's (no softening) and the equivalent-linear one's (every frequency
// softened to the effective strain), since each frequency reads G and
// damping at its own, smaller strain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "analysis/site_analysis.hpp"
#include "frequency/strain_spectrum_shape.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "profile/profile_reading.hpp"

namespace dampmatch_site {
namespace {

SiteResults example_by(const std::string& method, double pga_g, StrainShapeForm shape = StrainShapeForm::smoothed) {
    Motion motion = synthetic_motion(PointSource{});
    scale_to_pga(motion, pga_g);
    SiteOptions options;
    options.method = method;
    options.strain_shape = shape;
    return run_site_analysis(builtin_profile(), motion, dampmatch::ModelLibrary{}, options);
}

const std::vector<std::pair<StrainShapeForm, const char*>> shapes{{StrainShapeForm::smoothed, "smoothed"},
                                                                   {StrainShapeForm::fitted, "fitted"}};

TEST(FrequencyDependent, AtSmallStrainsIsTheEquivalentLinearMethod) {
    const SiteResults eql = example_by("equivalent-linear", 0.001);
    for (const auto& [form, name] : shapes) {
        SCOPED_TRACE(name);
        const SiteResults fd = example_by("frequency-dependent", 0.001, form);
        EXPECT_EQ(fd.method, "frequency-dependent");
        EXPECT_TRUE(fd.statistics.equivalent_linear_converged);
        EXPECT_NEAR(fd.surface_pga_g / eql.surface_pga_g, 1, 1e-3);
        for (std::size_t i = 0; i < fd.spectra.period_s.size(); ++i) {
            EXPECT_NEAR(fd.spectra.surface_psa_g[i] / eql.spectra.surface_psa_g[i], 1, 1e-3)
                << "at " << fd.spectra.period_s[i] << " s";
        }
        for (std::size_t m = 0; m < fd.sublayers.size(); ++m) {
            EXPECT_NEAR(fd.sublayers[m].max_strain_percent / eql.sublayers[m].max_strain_percent, 1, 1e-3) << m;
        }
    }
}

double mean_ratio(const SiteResults& results, double from_hz, double to_hz) {
    double sum = 0;
    int count = 0;
    for (std::size_t i = 0; i < results.amplification.frequency_hz.size(); ++i) {
        const double f = results.amplification.frequency_hz[i];
        if (f < from_hz || f >= to_hz) continue;
        sum += results.amplification.ratio[i];
        ++count;
    }
    return sum / count;
}

TEST(FrequencyDependent, AtLargeStrainsItsHighFrequencyRatioLiesBetweenLinearAndEquivalentLinear) {
    const SiteResults eql = example_by("equivalent-linear", 0.3);
    const SiteResults linear = example_by("linear", 0.3);
    for (const auto& [form, name] : shapes) {
        SCOPED_TRACE(name);
        const SiteResults fd = example_by("frequency-dependent", 0.3, form);
        ASSERT_TRUE(fd.statistics.equivalent_linear_converged);
        for (const auto& [from_hz, to_hz] : {std::pair{10.0, 15.0}, {15.0, 20.0}, {20.0, 25.0}}) {
            const double between = mean_ratio(fd, from_hz, to_hz);
            EXPECT_GT(between, 1.1 * mean_ratio(eql, from_hz, to_hz)) << from_hz << " to " << to_hz << " Hz";
            EXPECT_LT(between, 1.01 * mean_ratio(linear, from_hz, to_hz)) << from_hz << " to " << to_hz << " Hz";
        }
        // The largest strains, which the low frequencies carry, stay the
        // equivalent-linear method's to a few percent (1.06 of them
        // smoothed on the built-in motion).
        EXPECT_NEAR(fd.largest_strain_percent / eql.largest_strain_percent, 1, 0.08);
    }
}

// A spectrum rising to 2 Hz and falling as 1/f^2 beyond, with a bump at
// 10 Hz, at bins of 0.01 Hz to 50 Hz.
std::vector<double> bumped_spectrum() {
    std::vector<double> amplitude(5000);
    for (std::size_t i = 1; i < amplitude.size(); ++i) {
        const double f = i * 0.01;
        amplitude[i] = (f < 2 ? f / 2 : 4 / (f * f)) + (std::abs(f - 10) < 0.5 ? 0.2 : 0.0);
    }
    return amplitude;
}

// The smoothing against the peer's: pykooh (v0.5.0-4-g45ae0a0, commit
// 45ae0a0), smooth(ko_freqs, freqs, spectrum, 20) with its normalized window,
// at the shape's 10 frequencies a decade from 0.1 Hz. Over the peak (1.995
// Hz) and kept from rising again there: the bump at 10 Hz stays at the
// level reached before it.
TEST(StrainSpectrumShape, SmoothedIsTheKonnoOhmachiSpectrumOverItsPeakNeverRisingAgain) {
    const std::vector<double> pykooh{
        0.0508290652, 0.0639712927, 0.0805111165, 0.101329783,  0.127534893,  0.160523185,  0.202046832,
        0.254302346,  0.320071688,  0.402841755,  0.506901628,  0.63757718,   0.801094431,  0.893291867,
        0.632551623,  0.399626719,  0.252319167,  0.159214581,  0.100623795,  0.0693201639, 0.11847367,
        0.0288873367, 0.0159933667, 0.0100526729, 0.00635038567, 0.00400784098, 0.00253511521};
    const StrainSpectrumShape shape = strain_spectrum_shape(bumped_spectrum(), 0.01);
    ASSERT_EQ(shape.frequency_hz.size(), pykooh.size());
    const double peak = pykooh[13];
    double lowest = 1;
    for (std::size_t i = 0; i < pykooh.size(); ++i) {
        if (i >= 13) lowest = std::min(lowest, pykooh[i] / peak);
        const double expected = i < 13 ? 1.0 : lowest;
        EXPECT_NEAR(shape.ratio[i], expected, 1e-6 * expected) << shape.frequency_hz[i] << " Hz";
        EXPECT_NEAR(shape_at(shape, shape.frequency_hz[i]), expected, 1e-6 * expected) << shape.frequency_hz[i] << " Hz";
    }
    EXPECT_EQ(shape_at(shape, 0.05), 1.0);
    EXPECT_EQ(shape_at(StrainSpectrumShape{}, 3.0), 1.0);
    EXPECT_EQ(shape_at(strain_spectrum_shape(std::vector<double>(100, 0.0), 0.01), 0.5), 1.0);
}

// Kausel and Assimaki's fitted form against the peer's: pystrata
// (v0.5.4-130-g461b3ca, commit 461b3ca), FrequencyDependentEqlCalculator
// with method "ka02", its strains over the effective strain for the same
// spectrum: the mean frequency, the level below it, the exponents a and b
// of exp(-a x) x^-b fitted above it, capped at 1 as the peer caps it.
TEST(StrainSpectrumShape, FittedIsKauselAndAssimakisFormAsThePeerFitsIt) {
    const StrainSpectrumShape shape = fitted_strain_spectrum_shape(bumped_spectrum(), 0.01);
    ASSERT_TRUE(shape.fitted);
    EXPECT_NEAR(shape.mean_frequency_hz, 5.191822118, 1e-8);
    EXPECT_NEAR(shape.a, -0.2105389619, 1e-8);
    EXPECT_NEAR(shape.b, 3.348347662, 1e-8);
    const std::vector<std::pair<double, double>> pystrata{
        {0.5, 1.0},          {2.0, 1.0},          {5.0, 1.0},          {5.5, 1.0},         {6.0, 0.785755861},
        {7.0, 0.488357688},  {8.0, 0.325216337},  {10.0, 0.167073277}, {15.0, 0.0526441193},
        {20.0, 0.0246075948}, {30.0, 0.00949663333}, {45.0, 0.00448877464}};
    for (const auto& [hz, ratio] : pystrata) EXPECT_NEAR(shape_at(shape, hz), ratio, 1e-7 * ratio) << hz << " Hz";
    EXPECT_FALSE(fitted_strain_spectrum_shape(std::vector<double>(100, 0.0), 0.01).fitted);
    EXPECT_EQ(shape_at(fitted_strain_spectrum_shape(std::vector<double>(100, 0.0), 0.01), 20.0), 1.0);
}

}  // namespace
}  // namespace dampmatch_site
