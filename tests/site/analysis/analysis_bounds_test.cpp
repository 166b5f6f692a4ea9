// Inputs whose arrays no computer holds, or whose step count overflows, stop
// before anything is sized after them, with one line naming the key or the
// motion; inputs at the bounds run to finite results.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/site_analysis.hpp"
#include "profile/profile_reading.hpp"
#include "reading/input_error.hpp"
#include "test_motions.hpp"

namespace {

const char* const thin_layer = R"([[layer]]
thickness = 0.001
unit_weight = 18
vs = 200
curves = "example"
[bedrock]
vs = 760
unit_weight = 22
)";

// Undamped over a rigid base: the quiet time after the motion is the longest
// there is (300 s).
const char* const undamped = R"([[layer]]
thickness = 30
unit_weight = 18
vs = 200
curves = { model = "linear", damping = 0.0 }
[bedrock]
vs = 760
unit_weight = 22
)";

dampmatch_site::Motion steps_of(double dt_s, int samples) {
    dampmatch_site::Motion motion = site_testing::sine_motion(0.2, 0.1, 1, dt_s * (samples - 1), dt_s);
    motion.name = "motion.txt";
    return motion;
}

struct BoundCase {
    const char* name;
    std::string profile;  // TOML
    double max_frequency_hz;
    double dt_s;
    int samples;
    const char* method;
    dampmatch_site::MotionType type;
    const char* message;  // the whole message
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

const BoundCase bound_cases[] = {
    // 1e9 Hz in steps of 1 s: 1e10 steps a motion step, beyond an int.
    {"StepCountBeyondAnyRun", thin_layer, 1e9, 1.0, 4, "nonlinear", dampmatch_site::MotionType::outcrop,
     "bounds.toml: [discretization] max_frequency 1e+09 Hz with the motion's step of 1 s makes the nonlinear method "
     "take 3e+10 steps of 1e-10 s through the motion, more than 100000000: lower max_frequency"},
    {"StepCountOfAllMethods", thin_layer, 1e9, 1.0, 4, "all", dampmatch_site::MotionType::outcrop,
     "bounds.toml: [discretization] max_frequency 1e+09 Hz with the motion's step of 1 s makes the nonlinear method "
     "take 3e+10 steps of 1e-10 s through the motion, more than 100000000: lower max_frequency"},
    {"MaxFrequencyBelowTheReportedOnes", thin_layer, 0.05, 0.01, 100, "linear", dampmatch_site::MotionType::outcrop,
     "bounds.toml: [discretization] max_frequency 0.05 Hz is below 0.2 Hz: the analysis would resolve no frequency "
     "it reports (0.1 Hz up)"},
    {"SublayersBeyondAnyMachine", undamped, 1e6, 0.01, 100, "linear", dampmatch_site::MotionType::outcrop,
     "bounds.toml: [discretization] max_frequency 1000000 Hz and wavelength_fraction 0.25 split the profile into "
     "600000 sublayers, more than 100000"},
    {"MotionStepOfFourSeconds", thin_layer, 25, 4.05, 20, "linear", dampmatch_site::MotionType::outcrop,
     "motion.txt: a time step of 4.05 s is above 1 s, too coarse to carry an earthquake's shaking (time in ms?)"},
    {"MotionStepOfANanosecond", thin_layer, 25, 1e-9, 20, "nonlinear", dampmatch_site::MotionType::outcrop,
     "motion.txt: a time step of 1e-09 s is below 0.00001 s, finer than accelerograms are sampled (time in other "
     "units than seconds?)"},
    // 300 s of quiet at 1e-5 s: 3e7 points, and 15 sublayers' transfer functions at each.
    {"TransferFunctionsBeyondMemory", undamped, 25, 1e-5, 1000, "linear", dampmatch_site::MotionType::within,
     "motion.txt: 1000 samples at a step of 0.00001 s and 300 s of quiet time after them (for the column's free "
     "vibration to die out) and 15 sublayers make transfer functions of 6.983 GiB, more than 4 GiB: fewer sublayers "
     "([discretization] max_frequency, wavelength_fraction), a coarser step or a shorter record"},
};

class AnalysisBound : public testing::TestWithParam<BoundCase> {};

TEST_P(AnalysisBound, StopsWithOneLineNamingTheCause) {
    const BoundCase& c = GetParam();
    dampmatch_site::Profile profile = dampmatch_site::read_profile_text(c.profile, "bounds.toml", "");
    profile.discretization.max_frequency_hz = c.max_frequency_hz;
    const dampmatch_site::Motion motion = steps_of(c.dt_s, c.samples);
    dampmatch_site::SiteOptions options;
    options.method = c.method;
    options.motion_type = c.type;
    try {
        if (options.method == "all") {
            dampmatch_site::run_all_methods(profile, motion, {}, options);
        } else {
            dampmatch_site::run_site_analysis(profile, motion, {}, options);
        }
        FAIL() << "ran without complaint";
    } catch (const dampmatch_site::InputError& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AnalysisBound, testing::ValuesIn(bound_cases),
                         [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// At the bounds: the coarsest step and the lowest max_frequency give
// amplification at frequencies from 0.1 Hz and finite ratios, where steps of
// 4 s once gave a frequency of 0 / 0.
TEST(AnalysisBound, CoarsestStepAndLowestFrequencyGiveFiniteAmplification) {
    for (const auto& [max_frequency_hz, dt_s] : {std::pair{25.0, 1.0}, std::pair{0.2, 0.01}}) {
        dampmatch_site::Profile profile = dampmatch_site::read_profile_text(undamped, "bounds.toml", "");
        profile.discretization.max_frequency_hz = max_frequency_hz;
        dampmatch_site::SiteOptions options;
        options.method = "linear";
        const dampmatch_site::SiteResults results =
            dampmatch_site::run_site_analysis(profile, steps_of(dt_s, 200), {}, options);
        ASSERT_GE(results.amplification.frequency_hz.size(), 2u);
        EXPECT_DOUBLE_EQ(results.amplification.frequency_hz.front(), 0.1);
        for (std::size_t i = 0; i < results.amplification.ratio.size(); ++i) {
            EXPECT_TRUE(std::isfinite(results.amplification.frequency_hz[i])) << i;
            EXPECT_TRUE(std::isfinite(results.amplification.ratio[i])) << i;
        }
    }
}

}  // namespace
