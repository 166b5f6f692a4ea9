#pragma once
// The mean effective stress a curve model is evaluated at, from the profile
// itself: the weight of the soil above, less the pore pressure below the
// water table, turned from vertical to mean by the layer's K0.
#include <optional>
#include <vector>

#include "profile/profile.hpp"

namespace dampmatch_site {

constexpr double water_unit_weight_kn_m3 = 9.81;

// σ'm = σ'v (1 + 2 K0) / 3 at the layer's mid-depth under the layers above
// it, with σ'v the total vertical stress of the unit weights above less the
// hydrostatic pore pressure below water_table_m (none when empty). Not
// positive only for soil lighter than water below the water table.
double mid_depth_mean_stress_kpa(const std::vector<ProfileLayer>& above, const ProfileLayer& layer,
                                 std::optional<double> water_table_m);

}  // namespace dampmatch_site
