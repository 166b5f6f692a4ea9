#pragma once
// The mean effective stress a curve model is evaluated at, from the profile
// itself: the weight of the soil above, less the pore pressure below the
// water table, turned from vertical to mean by the layer's K0.
#include <vector>

#include "profile/profile.hpp"

namespace dampmatch_site {

constexpr double water_unit_weight_kn_m3 = 9.81;

// σ'm = σ'v (1 + 2 K0) / 3 at each layer's mid-depth, top down, with σ'v the
// total vertical stress of the unit weights above less the hydrostatic pore
// pressure below water_table_m (none when the profile has no water table).
// A layer's own mean_stress_kpa is not looked at: this is what it would be.
std::vector<double> mid_depth_mean_stresses_kpa(const Profile& profile);

}  // namespace dampmatch_site
