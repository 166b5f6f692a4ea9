#include <gtest/gtest.h>

#include <cstdio>

#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/profile_reading.hpp"
#include "test_host.hpp"
#include "test_motions.hpp"

namespace {

TEST(Smoke, Runs) {
    const dampmatch_site::Profile profile = dampmatch_site::builtin_profile();
    for (double peak : {0.01, 0.1, 0.5}) {
        const dampmatch_site::Motion motion = site_testing::ricker_motion(3.0, peak, 10.0);
        dampmatch_site::NonlinearOptions options;
        const dampmatch_site::SiteResults results =
            dampmatch_site::run_nonlinear(profile, motion, testing_host::library(), options);
        const auto& s = results.statistics;
        std::printf("peak %g: surface %g, strain %g %% at %g m; sublayers %d steps %ld dt %g iters %ld mean %.2f max %d splits %ld time %.3f s\n",
                    peak, results.surface_pga_g, results.largest_strain_percent, results.largest_strain_depth_m,
                    s.sublayers, s.steps, s.dt_s, s.newton_iterations, s.mean_iterations_per_step,
                    s.max_iterations_per_step, s.split_steps, s.run_time_s);
    }
}

}  // namespace
