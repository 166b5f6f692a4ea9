#pragma once
// Splitting a profile's layers into the sublayers the analyses work on.
#include <vector>

#include "profile/profile.hpp"

namespace dampmatch_site {

// Each layer into the fewest equal sublayers no thicker than
// wavelength_fraction * vs / max_frequency, top down.
std::vector<Sublayer> split_into_sublayers(const Profile& profile);

}  // namespace dampmatch_site
