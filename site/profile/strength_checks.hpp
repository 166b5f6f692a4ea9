#pragma once
// A layer's curves against the strength it is known to have: at large strain
// the model holds the stress of the curves' last point, so curves that imply
// far more (or less) than the soil can take make the strains of a strong
// motion come out too small (or too large).
#include <string>
#include <vector>

#include "profile/profile.hpp"

namespace dampmatch_site {

// How far the implied strength may lie from the given one before a warning.
constexpr double strength_mismatch_warning = 0.3;

// One warning for each layer with a strength_kpa or friction_angle whose
// sublayers' curves imply a strength more than 30 % from it, naming the
// worst sublayer's depth, both strengths and the difference.
std::vector<std::string> strength_warnings(const Profile& profile);

}  // namespace dampmatch_site
