// A random-vibration input given at a depth of the column: the surface's
// amplification is |u(0) / u(D)| of the column driven from there, against the
// closed form of a uniform damped layer, with the bound on what lies below
// the depth named where it acts; at the base it is the run without a depth.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "profile/profile_reading.hpp"
#include "profile/sublayers.hpp"
#include "rvt/rvt_input.hpp"
#include "rvt/rvt_site_response.hpp"

namespace dampmatch_site {
namespace {

using Complex = std::complex<double>;

constexpr double layer_vs = 200.0, damping = 0.02;

// 30 m, Vs 200 m/s, 2 % damping, over rock of Vs 800 m/s.
Profile uniform_layer() {
    return read_profile_text(R"(
[[layer]]
thickness = 30.0
unit_weight = 18.0
vs = 200.0
curves = { model = "linear", damping = 2.0 }
[bedrock]
vs = 800.0
unit_weight = 22.0
)",
                             "uniform layer", "");
}

RvtSiteResults run_at(const Profile& profile, const RvtMotion& motion, MotionType type, std::optional<double> depth_m) {
    RvtSiteOptions options = rvt_site_options(profile, {}, false, 6.5, PeakFactorMethod::cartwright_longuet_higgins);
    options.input_place.depth.depth_m = depth_m;
    options.input_place.depth.max_amplification = 10;
    return run_rvt_site(profile, split_into_sublayers(profile), motion, type, options);
}

struct Place {
    const char* name;
    MotionType type;
    double depth_m;
    bool bounded;  // the bound of 10 acts below the depth
};

void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class RvtInputAtDepth : public testing::TestWithParam<Place> {};

// u(z) = A (e^{i k* z} + e^{-i k* z}) from the free surface: per unit within
// motion at D the surface moves 1 / cos(k* D), per unit outcrop there
// (2 A e^{i k* D}) 1 / e^{i k* D}; at every frequency of the RVT's grid. A
// within motion 12 m down lies on a node of the layer's standing wave at
// Vs / 4D = 4.17 Hz, where taking it down needs more than tenfold.
TEST_P(RvtInputAtDepth, SurfaceAmplificationIsTheClosedFormOfTheLayerDrivenFromThere) {
    const Place& place = GetParam();
    const Profile profile = uniform_layer();
    const RvtMotion motion = rvt_motion(parse_rvt_input("magnitude=6.5,distance=20", "--rvt"));
    const RvtSiteResults results = run_at(profile, motion, place.type, place.depth_m);
    const Complex vs = layer_vs * std::sqrt(Complex(1.0, 2.0 * damping));
    ASSERT_EQ(results.amplification.size(), motion.frequency_hz.size());
    for (std::size_t i = 0; i < motion.frequency_hz.size(); ++i) {
        const Complex k = 2.0 * std::acos(-1.0) * motion.frequency_hz[i] / vs;
        const Complex at_depth = place.type == MotionType::within ? std::cos(k * place.depth_m)
                                                                  : std::exp(Complex(0.0, 1.0) * k * place.depth_m);
        const double exact = 1.0 / std::abs(at_depth);
        EXPECT_NEAR(results.amplification[i], exact, 1e-9 * exact) << motion.frequency_hz[i] << " Hz";
        EXPECT_DOUBLE_EQ(results.surface_fas_g_s[i], results.amplification[i] * motion.fas_g_s[i]);
    }
    ASSERT_TRUE(results.motion_depth_m);
    EXPECT_EQ(*results.motion_depth_m, place.depth_m);
    const std::string bound = "the motion taken down from --motion-depth " + std::to_string(static_cast<int>(place.depth_m)) +
                              " m needed amplifications above the bound of 10";
    bool warned = false;
    for (const std::string& warning : results.warnings) warned = warned || warning.rfind(bound, 0) == 0;
    EXPECT_EQ(warned, place.bounded);
}

const Place places[] = {
    {"WithinOnANode", MotionType::within, 12.0, true},
    {"WithinInsideASublayer", MotionType::within, 17.0, true},
    {"OutcropAtTheSurface", MotionType::outcrop, 0.0, false},
    {"OutcropAtDepth", MotionType::outcrop, 12.0, false},
};

INSTANTIATE_TEST_SUITE_P(Places, RvtInputAtDepth, testing::ValuesIn(places),
                         [](const testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

// A depth given that is the base is the run without one, to the bit.
TEST(RvtInputDepth, AtTheBaseIsTheRunWithoutADepth) {
    const Profile profile = uniform_layer();
    const RvtMotion motion = rvt_motion(parse_rvt_input("magnitude=6.5,distance=20", "--rvt"));
    for (MotionType type : {MotionType::within, MotionType::outcrop}) {
        const RvtSiteResults plain = run_at(profile, motion, type, std::nullopt);
        const RvtSiteResults at_base = run_at(profile, motion, type, 30.0);
        EXPECT_EQ(at_base.amplification, plain.amplification);
        EXPECT_EQ(at_base.surface_psa_g, plain.surface_psa_g);
        ASSERT_EQ(at_base.sublayers.size(), plain.sublayers.size());
        for (std::size_t m = 0; m < plain.sublayers.size(); ++m) {
            EXPECT_EQ(at_base.sublayers[m].max_strain_percent, plain.sublayers[m].max_strain_percent);
        }
        EXPECT_EQ(at_base.warnings, plain.warnings);
    }
}

}  // namespace
}  // namespace dampmatch_site
