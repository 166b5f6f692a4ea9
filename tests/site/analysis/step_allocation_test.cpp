// Once the analysis runs, its time steps touch the heap no more: every
// allocation of the program is counted, against a model library that never
// allocates after creating its layers and against the built one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dampmatch/model_host.hpp"
#include "heap_counter.hpp"
#include "motion/motion_reading.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/profile_reading.hpp"
#include "test_host.hpp"
#include "test_motions.hpp"

namespace {

TEST(StepAllocation, NoneWhileTheStepsRun) {
    if (!heap_counter::available()) GTEST_SKIP() << "no replaced operator new in this build";
    const dampmatch::ModelLibrary library = dampmatch::load_model_library(ELASTIC_MODEL_PATH);
    std::vector<std::uint64_t> counts;
    counts.reserve(1000);
    dampmatch_site::NonlinearOptions options;
    options.loops_at_depth_m = 10.0;
    options.progress = [&counts](double) { counts.push_back(heap_counter::allocation_count()); };
    const dampmatch_site::SiteResults results = dampmatch_site::run_nonlinear(
        dampmatch_site::builtin_profile(), site_testing::ricker_motion(5.0, 0.3, 4.0), library, options);
    ASSERT_GT(counts.size(), 100u);
    EXPECT_EQ(counts.back(), counts.front());
}

// Through the built model library as well: its layers' reversal memories
// have their storage from initialize_layer on, 64 entries a stack, far
// deeper than strong shaking nests the loops of any sublayer, so that the
// model allocates nothing once the steps run either.
TEST(StepAllocation, NoneWhileTheStepsRunThroughTheBuiltLibrary) {
    if (!heap_counter::available()) GTEST_SKIP() << "no replaced operator new in this build";
    dampmatch_site::Motion motion = site_testing::stationary_noise_motion(11, 6000);
    dampmatch_site::scale_to_pga(motion, 0.5);
    std::vector<std::uint64_t> counts;
    counts.reserve(1000);
    dampmatch_site::NonlinearOptions options;
    options.loops_at_depth_m = 10.0;
    options.progress = [&counts](double) { counts.push_back(heap_counter::allocation_count()); };
    const dampmatch_site::SiteResults results =
        dampmatch_site::run_nonlinear(dampmatch_site::builtin_profile(), motion, testing_host::library(), options);
    ASSERT_GT(counts.size(), 100u);
    EXPECT_EQ(counts.back(), counts.front());
}

}  // namespace
