// The nonlinear engine with a linear elastic model library and Rayleigh
// damping against the exact frequency-domain solution of the same column
// with the same damping, a / (4 pi f) + b pi f at frequency f: what differs
// is the engine's own error (mass matrix, step, base, input), which the
// default discretization keeps within 4 % of the surface PSA from 0.03 s to
// 10 s and within 3 % of the PGA (the worst: 3.7 % low at 0.035 s, soft over
// stiff at 1 %, outcrop).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "column_fixtures.hpp"
#include "frequency/column_response.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/profile_reading.hpp"
#include "profile/sublayers.hpp"
#include "profile/viscous_damping.hpp"
#include "spectra/response_spectrum.hpp"

namespace dampmatch_site {
namespace {

const dampmatch::ModelLibrary& elastic() {
    static const dampmatch::ModelLibrary library = dampmatch::load_model_library(ELASTIC_MODEL_PATH);
    return library;
}

// 12 m of soft soil on 20 m of stiff soil over rock: sharp modes, and the
// largest impedance contrast inside the column.
Profile soft_over_stiff() {
    Profile p;
    p.source = "soft over stiff";
    p.layers = {layer(12.0, 16.0, 100.0, linear_curves(1.0)), layer(20.0, 21.0, 500.0, linear_curves(1.0))};
    p.bedrock = {1200.0, 23.0, 0.0};
    return p;
}

struct EngineCase {
    const char* name;
    Profile (*profile)();
    MotionType type;
    double rayleigh_percent;  // at 1 and 10 Hz
    double high_frequency_percent = 0;
};

void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }

class ElasticEngine : public testing::TestWithParam<EngineCase> {};

TEST_P(ElasticEngine, MeetsTheExactSolutionWithTheSameDamping) {
    const EngineCase& c = GetParam();
    Profile profile = c.profile();
    profile.rayleigh = RayleighDamping{c.rayleigh_percent, 1.0, 10.0};
    profile.high_frequency_damping_percent = c.high_frequency_percent;
    Motion motion = synthetic_motion(PointSource{});
    scale_to_pga(motion, 0.01);
    NonlinearOptions options;
    options.motion_type = c.type;
    const SiteResults engine = run_nonlinear(profile, motion, elastic(), options);

    // The elastic library damps nothing itself, and the engine's base is the
    // bedrock's dashpot alone.
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile);
    const HalfSpace rock{density_t_m3(profile.bedrock.unit_weight_kn_m3), profile.bedrock.vs_m_s, 0.0};
    const ColumnResponse exact =
        column_response(column_layers(sublayers, std::vector<SoilProperties>(sublayers.size()), ComplexModulusForm::seed), rock, c.type, motion,
                        ResponseDetail::everything, viscous_damping(profile));

    const std::vector<double> periods = spectrum_periods();
    const std::vector<double> engine_psa =
        pseudo_spectral_acceleration(engine.surface.surface_accel_g, motion.dt_s, periods);
    const std::vector<double> exact_psa = pseudo_spectral_acceleration(exact.surface_accel_g, motion.dt_s, periods);
    double lowest = 10, highest = 0;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        if (periods[i] < 0.03 * (1 - 1e-9)) continue;
        const double ratio = engine_psa[i] / exact_psa[i];
        lowest = std::min(lowest, ratio);
        highest = std::max(highest, ratio);
        EXPECT_NEAR(ratio, 1.0, 0.04) << "PSA at " << periods[i] << " s";
    }
    const double exact_pga = *std::max_element(exact.surface_accel_g.begin(), exact.surface_accel_g.end(),
                                               [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    const double pga_ratio = engine.surface_pga_g / std::fabs(exact_pga);
    std::printf("%s: surface PSA engine / exact over 0.03-10 s %.4f to %.4f, PGA %.4f\n", c.name, lowest, highest,
                pga_ratio);
    EXPECT_NEAR(pga_ratio, 1.0, 0.03);
}

const EngineCase engine_cases[] = {
    {"Example1PercentOutcrop", builtin_profile, MotionType::outcrop, 1.0},
    {"Example2PercentOutcrop", builtin_profile, MotionType::outcrop, 2.0},
    {"Example1PercentWithin", builtin_profile, MotionType::within, 1.0},
    {"SoftOverStiff1PercentOutcrop", soft_over_stiff, MotionType::outcrop, 1.0},
    {"SoftOverStiff2PercentOutcrop", soft_over_stiff, MotionType::outcrop, 2.0},
    {"SoftOverStiff1PercentWithin", soft_over_stiff, MotionType::within, 1.0},
    {"SoftOverStiff1PercentAndHighFrequency", soft_over_stiff, MotionType::outcrop, 1.0, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ElasticEngine, testing::ValuesIn(engine_cases),
                         [](const testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dampmatch_site
