// The nonlinear method in its linear limit against the closed-form transfer
// functions of a uniform damped layer, 30 m of Vs 200 m/s: over an elastic
// half-space of Vs 800 m/s (outcrop input) and over a rigid base (within).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/profile_reading.hpp"
#include "spectra/fourier.hpp"
#include "test_host.hpp"

namespace {

using dampmatch_site::MotionType;

constexpr double pi = 3.141592653589793;
constexpr double thickness_m = 30, vs_m_s = 200, unit_weight = 18, rock_vs_m_s = 800, rock_unit_weight = 22;
// Konno-Ohmachi bandwidth: light smoothing, a window of about +-1.5 %.
constexpr double bandwidth = 200;

dampmatch_site::Profile uniform_layer(double damping_percent) {
    const std::string text = R"(
[[layer]]
name = "uniform"
thickness = 30.0
unit_weight = 18.0
vs = 200.0
curves = { model = "linear", damping = )" + std::to_string(damping_percent) + R"( }
[bedrock]
vs = 800.0
unit_weight = 22.0
)";
    return dampmatch_site::read_profile_text(text, "uniform layer", "");
}

// |surface / input|: over the half-space, the input an outcrop motion, or
// over a rigid base.
double closed_form(double f_hz, MotionType type, double damping) {
    const std::complex<double> i(0, 1);
    const std::complex<double> vs_star = vs_m_s * std::sqrt(1.0 + 2.0 * i * damping);
    const std::complex<double> kh = 2 * pi * f_hz / vs_star * thickness_m;
    if (type == MotionType::within) return std::abs(1.0 / std::cos(kh));
    const std::complex<double> alpha = unit_weight * vs_star / (rock_unit_weight * rock_vs_m_s);
    return std::abs(1.0 / (std::cos(kh) + i * alpha * std::sin(kh)));
}

// The built-in motion at 1e-4 g, with quiet after it, so that the layer's
// ringing dies out within the record.
dampmatch_site::Motion weak_broadband_motion() {
    dampmatch_site::Motion motion = dampmatch_site::synthetic_motion({});
    dampmatch_site::scale_to_pga(motion, 1e-4);
    motion.accel_g.resize(static_cast<std::size_t>(64 / motion.dt_s), 0.0);
    return motion;
}

struct Peak {
    double frequency_hz = 0;
    double height = 0;
};

// The largest value within 15 % of f.
Peak peak_near(const std::vector<double>& frequency_hz, const std::vector<double>& values, double f) {
    Peak peak;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (frequency_hz[k] > 0.85 * f && frequency_hz[k] < 1.15 * f && values[k] > peak.height) {
            peak = {frequency_hz[k], values[k]};
        }
    }
    return peak;
}

struct Ratios {
    std::vector<double> frequency_hz;
    std::vector<double> measured;  // smoothed surface over smoothed input amplitude
    std::vector<double> theory;    // the closed form, smoothed alike
};

Ratios smoothed_ratios(const dampmatch_site::SiteResults& results, const dampmatch_site::Motion& motion, MotionType type,
                       double damping) {
    const double dt_s = motion.dt_s;
    const std::size_t length = dampmatch_site::fft_length(motion.accel_g.size());
    const auto input = dampmatch_site::forward_spectrum(motion.accel_g, dt_s, length);
    const auto surface = dampmatch_site::forward_spectrum(results.surface.surface_accel_g, dt_s, length);
    std::vector<double> f, input_amplitude, surface_amplitude, theory;
    for (std::size_t k = 0; k < input.values.size(); ++k) {
        f.push_back(k * input.df_hz);
        input_amplitude.push_back(std::abs(input.values[k]));
        surface_amplitude.push_back(std::abs(surface.values[k]));
        theory.push_back(k > 0 ? closed_form(f.back(), type, damping) : 1.0);
    }
    Ratios ratios;
    for (double at = 1.0; at <= 8.0; at *= 1.001) ratios.frequency_hz.push_back(at);
    const auto input_smoothed = dampmatch_site::konno_ohmachi(f, input_amplitude, ratios.frequency_hz, bandwidth);
    const auto surface_smoothed = dampmatch_site::konno_ohmachi(f, surface_amplitude, ratios.frequency_hz, bandwidth);
    ratios.theory = dampmatch_site::konno_ohmachi(f, theory, ratios.frequency_hz, bandwidth);
    for (std::size_t k = 0; k < ratios.frequency_hz.size(); ++k) {
        ratios.measured.push_back(surface_smoothed[k] / input_smoothed[k]);
    }
    return ratios;
}

struct LimitCase {
    const char* name;
    MotionType type;
    double damping_percent;
    double frequency_tolerance;  // relative, of (2n - 1) Vs / 4H
    int modes_with_heights;      // the first modes whose peak heights are compared
};

// Without material damping the model is elastic and the beam's own errors
// are all that is left (mesh and step move the modes by a few tenths of a
// percent). At 2 % damping the model's unload/reload branches are
// stiffer than Gmax wherever the strain turns back before it reaches the last
// reversal, as it does at every cycle of a ringing, decaying layer: a strain
// sine decaying by 1 % a radian meets an in-phase modulus of 1.037 Gmax. That
// lifts the first mode by 3.5 to 4 %, against the complex-modulus closed form
// (4.1 % under the built-in motion), and its peak by up to 11 %.
// Over the rigid base the second mode rings on top of the first, in loops
// that do not close, and keeps less than 2 % of damping: its peak stands half
// as high again as the closed form's (the half-space's radiation damping
// hides this).
// Without damping the rigid base's peaks are unbounded: only frequencies.
const LimitCase limit_cases[] = {
    {"ElasticOverHalfSpace", MotionType::outcrop, 0.0, 0.01, 2},
    {"ElasticOverRigidBase", MotionType::within, 0.0, 0.01, 0},
    {"TwoPercentOverHalfSpace", MotionType::outcrop, 2.0, 0.045, 2},
    {"TwoPercentOverRigidBase", MotionType::within, 2.0, 0.04, 1},
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LinearLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(LinearLimit, PeaksOfTheFirstTwoModesMatchTheClosedForm) {
    const LimitCase& c = GetParam();
    const dampmatch_site::Motion motion = weak_broadband_motion();
    dampmatch_site::NonlinearOptions options;
    options.motion_type = c.type;
    const dampmatch_site::SiteResults results =
        dampmatch_site::run_nonlinear(uniform_layer(c.damping_percent), motion, testing_host::library(), options);
    const Ratios ratios = smoothed_ratios(results, motion, c.type, c.damping_percent * 0.01);
    for (int mode = 1; mode <= 2; ++mode) {
        const double f_mode = (2 * mode - 1) * vs_m_s / (4 * thickness_m);
        const Peak measured = peak_near(ratios.frequency_hz, ratios.measured, f_mode);
        EXPECT_NEAR(measured.frequency_hz / f_mode, 1.0, c.frequency_tolerance) << "mode " << mode;
        if (mode > c.modes_with_heights) continue;
        const Peak theory = peak_near(ratios.frequency_hz, ratios.theory, f_mode);
        EXPECT_NEAR(measured.height / theory.height, 1.0, 0.12)
            << "mode " << mode << ": " << measured.height << " against " << theory.height << " (unsmoothed "
            << closed_form(f_mode, c.type, c.damping_percent * 0.01) << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinearLimit, testing::ValuesIn(limit_cases),
                         [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

}  // namespace
