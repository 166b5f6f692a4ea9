// The frequency-dependent equivalent-linear method: the equivalent-linear
// method itself where the strains leave the curves at their first points,
// and at large strains a high-frequency response between the linear
// method's (no softening) and the equivalent-linear one's (every frequency
// softened to the effective strain), since each frequency reads G and
// damping at its own, smaller strain.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/site_analysis.hpp"
#include "frequency/strain_spectrum_shape.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "profile/profile_reading.hpp"

namespace dampmatch_site {
namespace {

SiteResults example_by(const std::string& method, double pga_g) {
    Motion motion = synthetic_motion(PointSource{});
    scale_to_pga(motion, pga_g);
    SiteOptions options;
    options.method = method;
    return run_site_analysis(builtin_profile(), motion, dampmatch::ModelLibrary{}, options);
}

TEST(FrequencyDependent, AtSmallStrainsIsTheEquivalentLinearMethod) {
    const SiteResults fd = example_by("frequency-dependent", 0.001);
    const SiteResults eql = example_by("equivalent-linear", 0.001);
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
    const SiteResults fd = example_by("frequency-dependent", 0.3);
    const SiteResults eql = example_by("equivalent-linear", 0.3);
    const SiteResults linear = example_by("linear", 0.3);
    ASSERT_TRUE(fd.statistics.equivalent_linear_converged);
    for (const auto& [from_hz, to_hz] : {std::pair{10.0, 15.0}, {15.0, 20.0}, {20.0, 25.0}}) {
        const double between = mean_ratio(fd, from_hz, to_hz);
        EXPECT_GT(between, 1.1 * mean_ratio(eql, from_hz, to_hz)) << from_hz << " to " << to_hz << " Hz";
        EXPECT_LT(between, 1.01 * mean_ratio(linear, from_hz, to_hz)) << from_hz << " to " << to_hz << " Hz";
    }
    // The largest strains, which the low frequencies carry, stay the
    // equivalent-linear method's to a few percent.
    EXPECT_NEAR(fd.largest_strain_percent / eql.largest_strain_percent, 1, 0.05);
}

TEST(StrainSpectrumShape, IsOneUpToThePeakAndNeverRisesAgain) {
    // A spectrum rising to 2 Hz and falling as 1/f^2 beyond, with a bump at 10 Hz.
    const double df = 0.01;
    std::vector<double> amplitude(5000);
    for (std::size_t i = 1; i < amplitude.size(); ++i) {
        const double f = i * df;
        amplitude[i] = (f < 2 ? f / 2 : 4 / (f * f)) + (std::abs(f - 10) < 0.5 ? 0.2 : 0.0);
    }
    const StrainSpectrumShape shape = strain_spectrum_shape(amplitude, df);
    ASSERT_GT(shape.frequency_hz.size(), 10u);
    EXPECT_EQ(shape_at(shape, 0.05), 1.0);
    EXPECT_NEAR(shape_at(shape, 1.0), 1.0, 1e-12);
    double last = 1;
    for (double f = 2.5; f < 40; f *= 1.1) {
        const double ratio = shape_at(shape, f);
        EXPECT_LE(ratio, last) << f;
        last = ratio;
    }
    EXPECT_NEAR(shape_at(shape, 5.0), 4 / 25.0 / 1.0, 0.05);
    EXPECT_EQ(shape_at(StrainSpectrumShape{}, 3.0), 1.0);
    EXPECT_EQ(shape_at(strain_spectrum_shape(std::vector<double>(100, 0.0), df), 0.5), 1.0);
}

}  // namespace
}  // namespace dampmatch_site
