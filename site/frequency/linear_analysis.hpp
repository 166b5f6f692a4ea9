#pragma once
// The linear method: the column with every sublayer at its curve set's
// smallest-strain G/Gmax and damping, solved exactly in the frequency domain.
#include <vector>

#include "motion/motion.hpp"
#include "profile/profile.hpp"
#include "results/site_results.hpp"

namespace dampmatch_site {

SiteResults run_linear(const Profile& profile, const std::vector<Sublayer>& sublayers, const Motion& motion,
                       MotionType type);

}  // namespace dampmatch_site
