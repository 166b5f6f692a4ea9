// What the analysis does with the model library's entry points, seen by a
// model library that forwards to the built one and counts: one accept per
// sublayer per converged step, one discard per sublayer for every split step,
// nothing after a layer is cleaned, and a stop with one line when the model
// returns NaN or a step cannot converge.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "counting_model/counting_model.h"
#include "dampmatch/model_host.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/profile_reading.hpp"
#include "test_motions.hpp"

namespace {

struct CountingModel {
    dampmatch::ModelLibrary library = dampmatch::load_model_library(COUNTING_MODEL_PATH);
    void* handle = dlopen(COUNTING_MODEL_PATH, RTLD_NOW | RTLD_NOLOAD);
    CountingResetFn reset = reinterpret_cast<CountingResetFn>(dlsym(handle, "counting_reset"));
    CountingLayersFn layers = reinterpret_cast<CountingLayersFn>(dlsym(handle, "counting_layers"));
    CountingLayerFn layer = reinterpret_cast<CountingLayerFn>(dlsym(handle, "counting_layer"));
    CountingCallsAfterCleanFn calls_after_clean =
        reinterpret_cast<CountingCallsAfterCleanFn>(dlsym(handle, "counting_calls_after_clean"));
    ~CountingModel() { dlclose(handle); }
};

CountingModel& counting() {
    static CountingModel model;
    return model;
}

void expect_all_cleaned_once_and_left_alone(long sublayers) {
    ASSERT_EQ(counting().layers(), sublayers);
    for (long j = 0; j < sublayers; ++j) EXPECT_TRUE(counting().layer(j).cleaned) << "sublayer " << j + 1;
    EXPECT_EQ(counting().calls_after_clean(), 0);
}

TEST(HostProtocol, OneAcceptPerSublayerPerStepAndOneDiscardPerSplit) {
    ASSERT_NE(counting().reset, nullptr);
    counting().reset(0);
    dampmatch_site::NonlinearOptions options;
    options.max_iterations = 2;  // too few for the strongest steps, which are then split
    const dampmatch_site::SiteResults results =
        dampmatch_site::run_nonlinear(dampmatch_site::builtin_profile(), site_testing::ricker_motion(4.0, 0.6, 3.0),
                                      counting().library, options);
    const dampmatch_site::RunStatistics& s = results.statistics;
    ASSERT_GT(s.split_steps, 0);
    expect_all_cleaned_once_and_left_alone(s.sublayers);
    for (long j = 0; j < s.sublayers; ++j) {
        const CountingLayer layer = counting().layer(j);
        EXPECT_EQ(layer.accepts, s.steps) << "sublayer " << j + 1;
        EXPECT_EQ(layer.discards, s.split_steps) << "sublayer " << j + 1;
        EXPECT_EQ(layer.trials, s.newton_iterations) << "sublayer " << j + 1;
    }
}

std::string stop_message(const dampmatch_site::NonlinearOptions& options) {
    try {
        dampmatch_site::run_nonlinear(dampmatch_site::builtin_profile(), site_testing::ricker_motion(4.0, 0.3, 2.0),
                                      counting().library, options);
    } catch (const dampmatch_site::AnalysisError& error) {
        return error.what();
    }
    return "(no stop)";
}

TEST(HostProtocol, NanFromTheModelStopsTheRunNamingTimeStepSublayerAndDepth) {
    // 13 sublayers tried in turn each iteration: call 13 * 40 + 6 is the
    // sixth sublayer's, in the clay, and early in the pulse.
    counting().reset(13 * 40 + 6);
    const std::string message = stop_message({});
    EXPECT_NE(message.find("s (step 0.0025 s, split depth 0): sublayer 6 (8-10.4 m, layer 2 'clay'): the model "
                           "library returned the stress nan kPa at strain "),
              std::string::npos)
        << message;
    EXPECT_EQ(message.rfind("at t = ", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    expect_all_cleaned_once_and_left_alone(13);
}

TEST(HostProtocol, StepThatNeverConvergesStopsAtTheDeepestSplit) {
    counting().reset(0);
    dampmatch_site::NonlinearOptions options;
    options.max_iterations = 1;
    options.max_split_depth = 2;
    const std::string message = stop_message(options);
    EXPECT_NE(message.find(" s (step 0.000625 s, split depth 2): sublayer "), std::string::npos) << message;
    EXPECT_NE(message.find("): no equilibrium after 1 iterations, an unbalanced force of "), std::string::npos)
        << message;
    expect_all_cleaned_once_and_left_alone(13);
}

}  // namespace
