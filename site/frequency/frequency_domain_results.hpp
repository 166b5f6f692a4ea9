#pragma once
// The results record of a frequency-domain run, filled from the column's
// response to the motion.
#include <string>
#include <vector>

#include "frequency/column_response.hpp"
#include "profile/profile.hpp"
#include "results/site_results.hpp"

namespace dampmatch_site {

// Everything but the method's own fields (equivalent-linear properties,
// theory, iterations, run time).
SiteResults frequency_domain_results(const std::string& method, const Profile& profile,
                                     const std::vector<Sublayer>& sublayers, const Motion& motion, MotionType type,
                                     const ColumnResponse& response);

// The frequencies amplification is reported at: up to the profile's largest
// resolved frequency, and below the motion's Nyquist frequency.
std::vector<double> reported_frequencies(const Profile& profile, const Motion& motion);

}  // namespace dampmatch_site
