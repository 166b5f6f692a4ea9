// The inversion of a target response spectrum into a compatible Fourier
// amplitude spectrum: targets that an FAS can reproduce (a point source's RVT
// spectra, a smooth design shape) reproduced within 2 % over 0.05-5 s.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rvt/rvt_response_spectrum.hpp"
#include "rvt/spectrum_compatible_fas.hpp"

namespace dampmatch_site {
namespace {

std::vector<double> target_periods() {
    std::vector<double> periods;
    for (int i = 0; i <= 60; ++i) periods.push_back(0.01 * std::pow(1000.0, i / 60.0));
    return periods;
}

TargetSpectrum point_source_target(double magnitude, double distance_km) {
    const RvtMotion source = point_source_rvt_motion({magnitude, distance_km, 1});
    TargetSpectrum target;
    target.period_s = target_periods();
    target.psa_g = rvt_response_spectrum(source.frequency_hz, source.fas_g_s, source.duration_s, target.period_s,
                                         PeakFactorMethod::cartwright_longuet_higgins)
                       .psa;
    target.duration_s = source.duration_s;
    return target;
}

// 0.4 g at 0.01 s rising to a plateau of 1 g from 0.1 to 0.5 s, then falling
// as 1/T.
TargetSpectrum design_shape_target() {
    TargetSpectrum target;
    target.period_s = target_periods();
    for (double t : target.period_s) {
        const double rise = t < 0.1 ? 0.4 + 0.6 * std::log(t / 0.01) / std::log(10.0) : 1.0;
        target.psa_g.push_back(t <= 0.5 ? rise : 0.5 / t);
    }
    target.duration_s = 10.0;
    return target;
}

struct TargetCase {
    const char* name;
    TargetSpectrum target;
};

class SpectrumCompatibleFas : public ::testing::TestWithParam<TargetCase> {};

TEST_P(SpectrumCompatibleFas, ReproducesItsTargetWithin2PercentFrom005To5s) {
    const TargetSpectrum& target = GetParam().target;
    for (PeakFactorMethod method : {PeakFactorMethod::cartwright_longuet_higgins, PeakFactorMethod::vanmarcke}) {
        const CompatibleFas fas = spectrum_compatible_fas(target, method);
        for (double a : fas.motion.fas_g_s) ASSERT_TRUE(std::isfinite(a) && a >= 0);
        const std::vector<double> psa = rvt_response_spectrum(fas.motion.frequency_hz, fas.motion.fas_g_s,
                                                              target.duration_s, target.period_s, method)
                                            .psa;
        for (std::size_t p = 0; p < psa.size(); ++p) {
            if (target.period_s[p] < 0.0499 || target.period_s[p] > 5.001) continue;
            EXPECT_NEAR(psa[p] / target.psa_g[p], 1.0, 0.02)
                << peak_factor_method_name(method) << " at " << target.period_s[p] << " s after " << fas.iterations
                << " iterations";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SpectrumCompatibleFas,
                         ::testing::Values(TargetCase{"point_source_M65_20km", point_source_target(6.5, 20.0)},
                                           TargetCase{"point_source_M5_10km", point_source_target(5.0, 10.0)},
                                           TargetCase{"design_shape", design_shape_target()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dampmatch_site
