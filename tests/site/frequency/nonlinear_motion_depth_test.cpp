// The nonlinear method with its motion at a depth of the column. A within
// motion there is the base of a rigid-based column above it: with an elastic
// model and Rayleigh damping the engine meets the exact frequency-domain
// solution of the column driven from that depth, and through the model
// library on linear curves under a weak motion it meets the linear method's
// run from the same motion at the same depth, as it does from the base. An
// outcrop motion at a depth is taken to the base by the equivalent-linear
// method, which on linear curves is the linear one, so the same holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/site_analysis.hpp"
#include "column_comparison.hpp"
#include "frequency/column_response.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/sublayers.hpp"
#include "profile/viscous_damping.hpp"
#include "reading/input_error.hpp"
#include "spectra/response_spectrum.hpp"
#include "test_host.hpp"

namespace dampmatch_site {
namespace {

double peak(const std::vector<double>& values) {
    double largest = 0;
    for (double v : values) largest = std::max(largest, std::fabs(v));
    return largest;
}

class RigidBaseAtDepth : public testing::TestWithParam<double> {};

// The elastic library damps nothing itself: the beam's damping is Rayleigh's,
// which the exact solution is given too, and its base the motion's depth.
// The tolerance is the engine's own from its base (elastic_engine_test):
// 3 % of the surface PSA over 0.03-10 s and of the PGA.
TEST_P(RigidBaseAtDepth, ElasticBeamMeetsTheExactSolutionDrivenFromThatDepth) {
    const double depth_m = GetParam();
    Profile profile = five_linear_layers(std::nullopt, 0.0);
    profile.rayleigh = RayleighDamping{1.0, 1.0, 10.0};
    const Motion motion = synthetic_at(0.01);
    NonlinearOptions options;
    options.motion_type = MotionType::within;
    options.rigid_base_m = depth_m;
    const dampmatch::ModelLibrary elastic = dampmatch::load_model_library(ELASTIC_MODEL_PATH);
    const SiteResults engine = run_nonlinear(profile, motion, elastic, options);
    ASSERT_FALSE(engine.sublayers.empty());
    const SublayerResult& last = engine.sublayers.back();
    EXPECT_NEAR(last.top_m + last.thickness_m, depth_m, 1e-9);

    const std::vector<Sublayer> sublayers = split_into_sublayers(profile);
    const HalfSpace rock{density_t_m3(profile.bedrock.unit_weight_kn_m3), profile.bedrock.vs_m_s, 0.0};
    const ColumnResponse exact = column_response(
        column_layers(sublayers, std::vector<SoilProperties>(sublayers.size()), ComplexModulusForm::seed), rock,
        MotionType::within, motion, ResponseDetail::everything, viscous_damping(profile), {}, InputDepth{depth_m});
    const std::vector<double> periods = spectrum_periods();
    const Ratios psa = ratios(periods, pseudo_spectral_acceleration(engine.surface.surface_accel_g, motion.dt_s, periods),
                              pseudo_spectral_acceleration(exact.surface_accel_g, motion.dt_s, periods), 0.03, 10.0);
    const double pga_ratio = engine.surface_pga_g / peak(exact.surface_accel_g);
    std::printf("rigid base at %g m: surface PSA engine / exact over 0.03-10 s %.4f to %.4f, PGA %.4f\n", depth_m,
                psa.lowest, psa.highest, pga_ratio);
    EXPECT_GT(psa.lowest, 0.97);
    EXPECT_LT(psa.highest, 1.03);
    EXPECT_NEAR(pga_ratio, 1.0, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Depths, RigidBaseAtDepth, testing::Values(18.0, 23.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return "At" + std::to_string(static_cast<int>(info.param)) + "m";
                         });

struct DepthCase {
    const char* name;
    MotionType type;
    double depth_m;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class NonlinearAgainstLinearAtDepth : public testing::TestWithParam<DepthCase> {};

// The model's loops for the damping, as method_agreement_test holds them
// from the base: surface PSA over 0.1-2 s within 5 % at the median, the
// smoothed Fourier ratios to 5 Hz within 2 % at the median. The extremes are
// the engine's above (3 %): on a rigid base the modes are sharp, and the
// model's branches, stiffer than Gmax just after each reversal, shift them a
// little, which moves single periods by 10-15 % from the base as from a depth
// (the within run from the base has 0.89-1.12 over 0.1-2 s), and by more near
// 0.1 s, where the time domain runs higher (method_agreement_test) and the
// shorter column has its higher modes.
TEST_P(NonlinearAgainstLinearAtDepth, AgreeOnALinearMaterialUnderAWeakMotion) {
    const DepthCase& c = GetParam();
    const Profile profile = five_linear_layers(std::nullopt, 2.0);
    const Motion motion = synthetic_at(1e-3);
    SiteOptions options;
    options.motion_type = c.type;
    options.motion_depth_m = c.depth_m;
    options.max_amplification = 1e3;  // the deconvolution exact, the bound out of the way
    options.method = "nonlinear";
    const SiteResults nonlinear = run_site_analysis(profile, motion, testing_host::library(), options);
    options.method = "linear";
    const SiteResults linear = run_site_analysis(profile, motion, testing_host::library(), options);

    ASSERT_TRUE(nonlinear.nonlinear_base);
    EXPECT_EQ(nonlinear.nonlinear_base->rigid, c.type == MotionType::within);
    EXPECT_DOUBLE_EQ(nonlinear.nonlinear_base->depth_m, c.type == MotionType::within ? c.depth_m : 40.0);
    EXPECT_EQ(nonlinear.nonlinear_base->taken_down_by, c.type == MotionType::within ? "" : "equivalent-linear");
    EXPECT_DOUBLE_EQ(nonlinear.input_pga_g, 1e-3);  // the motion as given, not as taken down
    EXPECT_DOUBLE_EQ(nonlinear.layers.back().bottom_m, nonlinear.nonlinear_base->depth_m);
    EXPECT_DOUBLE_EQ(nonlinear.base.depth_m, nonlinear.nonlinear_base->depth_m);
    EXPECT_TRUE(nonlinear.warnings.empty()) << nonlinear.warnings.front();

    const Ratios psa = ratios(linear.spectra.period_s, nonlinear.spectra.surface_psa_g, linear.spectra.surface_psa_g,
                              0.1, 2.0);
    const Ratios fourier = ratios(linear.amplification.frequency_hz, nonlinear.amplification.ratio,
                                  linear.amplification.ratio, 0.1, 5.0);
    std::printf("%s: surface PSA nonlinear / linear over 0.1-2 s median %.4f, %.4f to %.4f; Fourier ratio to 5 Hz "
                "median %.4f\n",
                c.name, psa.median, psa.lowest, psa.highest, fourier.median);
    EXPECT_NEAR(psa.median, 1.0, 0.05);
    EXPECT_NEAR(fourier.median, 1.0, 0.02);
}

const DepthCase depth_cases[] = {
    {"WithinAtALayersTop", MotionType::within, 18.0},
    {"WithinInsideASublayer", MotionType::within, 23.0},
    {"OutcropAtALayersTop", MotionType::outcrop, 18.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, NonlinearAgainstLinearAtDepth, testing::ValuesIn(depth_cases),
                         [](const testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// A depth given that is the column's base is the run without one, to the bit.
TEST(NonlinearMotionAtDepth, AtTheBaseIsTheRunFromTheBase) {
    const Profile profile = five_linear_layers(std::nullopt, 2.0);
    const Motion motion = synthetic_at(0.05);
    for (MotionType type : {MotionType::within, MotionType::outcrop}) {
        SiteOptions options;
        options.motion_type = type;
        const SiteResults plain = run_site_analysis(profile, motion, testing_host::library(), options);
        options.motion_depth_m = 40.0;
        const SiteResults at_base = run_site_analysis(profile, motion, testing_host::library(), options);
        EXPECT_EQ(at_base.surface.surface_accel_g, plain.surface.surface_accel_g);
        EXPECT_EQ(at_base.sublayers.size(), plain.sublayers.size());
        EXPECT_FALSE(at_base.nonlinear_base);
    }
}

// Beside the other methods a within motion's rigid base leaves the nonlinear
// run without the depths below it, which they compute; alone, or for its
// stress-strain path, it refuses them.
TEST(NonlinearMotionAtDepth, DepthsBelowARigidBaseAreLeftOutBesideTheOthersAndRefusedAlone) {
    const Profile profile = five_linear_layers(std::nullopt, 2.0);
    const Motion motion = synthetic_at(0.01);
    SiteOptions options;
    options.motion_type = MotionType::within;
    options.motion_depth_m = 18.0;
    options.output_depths_m = {5.0, 30.0};
    const std::vector<SiteResults> runs = run_all_methods(profile, motion, testing_host::library(), options);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs.front().method, "nonlinear");
    ASSERT_EQ(runs.front().depths.size(), 1u);
    EXPECT_EQ(runs.front().depths.front().depth_m, 5.0);
    EXPECT_NE(std::find(runs.front().warnings.begin(), runs.front().warnings.end(),
                        "no nonlinear results at 30 m: the nonlinear column ends at the within motion's depth, 18 m, "
                        "on a rigid base"),
              runs.front().warnings.end());
    for (std::size_t m = 1; m < runs.size(); ++m) EXPECT_EQ(runs[m].depths.size(), 2u) << runs[m].method;

    struct Refused {
        std::vector<double> output_depths_m;
        std::optional<double> loops_at_m;
        std::optional<double> compare_at_m;
        double motion_depth_m;
        const char* message;
    };
    const Refused refused[] = {
        {{5.0, 30.0}, std::nullopt, std::nullopt, 18.0,
         "output depths 30 m: the nonlinear column ends at the within motion's depth, 18 m, on a rigid base; give "
         "depths down to it"},
        {{}, 25.0, std::nullopt, 18.0,
         "--loops-at 25: the nonlinear column ends at the within motion's depth, 18 m; give a depth down to it"},
        {{}, std::nullopt, 30.0, 18.0,
         "--at 30: the nonlinear column ends at the within motion's depth, 18 m, on a rigid base; compare a record "
         "down to it"},
        {{}, std::nullopt, std::nullopt, 0.0,
         "--motion-depth 0: a within motion at the surface leaves the nonlinear column no height; give a surface "
         "record as an outcrop motion, which the equivalent-linear method takes down first, or write the motion at "
         "the base with a frequency-domain method (--base-motion)"},
    };
    for (const Refused& r : refused) {
        SiteOptions alone = options;
        alone.output_depths_m = r.output_depths_m;
        alone.loops_at_depth_m = r.loops_at_m;
        alone.motion_depth_m = r.motion_depth_m;
        if (r.compare_at_m) alone.compare_with = RecordToCompare{std::make_shared<const Motion>(motion), *r.compare_at_m};
        try {
            run_site_analysis(profile, motion, testing_host::library(), alone);
            ADD_FAILURE() << "accepted: " << r.message;
        } catch (const InputError& error) {
            EXPECT_STREQ(error.what(), r.message);
        }
    }
}

}  // namespace
}  // namespace dampmatch_site
