#pragma once
// The linear method: the column with every sublayer at its curve set's
// smallest-strain G/Gmax and damping, solved exactly in the frequency domain.
#include <cstddef>
#include <vector>

#include "frequency/amplification_bound.hpp"
#include "frequency/transfer_functions.hpp"
#include "motion/motion.hpp"
#include "profile/profile.hpp"
#include "result_records/site_results.hpp"

namespace dampmatch_site {

// With output_depths_m: the histories at those depths too (depth_response).
// `input` places the motion (InputDepth); where its bound acted, a warning
// says so (amplification_bound_warning). `threads` share the response's
// sublayers and frequencies (0: up to 4), at most the cores it may run on.
SiteResults run_linear(const Profile& profile, const std::vector<Sublayer>& sublayers, const Motion& motion,
                       MotionType type, const std::vector<double>& output_depths_m = {},
                       const BoundedInput& input = {}, std::size_t threads = 1);

// |surface / input| of that column at each frequency: the theory beside a
// linear run's Fourier amplification.
std::vector<double> linear_surface_amplification(const Profile& profile, const std::vector<Sublayer>& sublayers,
                                                 MotionType type, const std::vector<double>& frequency_hz,
                                                 const InputDepth& input = {});

}  // namespace dampmatch_site
