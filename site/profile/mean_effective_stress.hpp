#pragma once
// The effective stresses a curve model is evaluated at, from the profile
// itself: the weight of the soil above, less the pore pressure below the
// water table, turned from vertical to mean by the layer's K0.
#include <optional>
#include <vector>

#include "profile/profile.hpp"

namespace dampmatch_site {

constexpr double water_unit_weight_kn_m3 = 9.81;

// Where a layer starts: its depth and the total vertical stress there.
struct LayerTop {
    double depth_m = 0;
    double total_stress_kpa = 0;
};

// The top of a layer under `above`.
LayerTop layer_top(const std::vector<ProfileLayer>& above);

// The top of the layer under `layer`.
LayerTop next_layer_top(const LayerTop& top, const ProfileLayer& layer);

// σ'v at depth_in_layer_m below the top of `layer`: the total vertical stress
// of the unit weights above less the hydrostatic pore pressure below
// water_table_m (none when empty). Not positive only for soil lighter than
// water below the water table.
double vertical_effective_stress_kpa(const LayerTop& top, const ProfileLayer& layer, double depth_in_layer_m,
                                     std::optional<double> water_table_m);

// σ'm = σ'v (1 + 2 K0) / 3.
inline double mean_from_vertical_kpa(double vertical_kpa, double k0) { return vertical_kpa * (1 + 2 * k0) / 3; }

// σ'm at the layer's mid-depth under the layers above it.
double mid_depth_mean_stress_kpa(const std::vector<ProfileLayer>& above, const ProfileLayer& layer,
                                 std::optional<double> water_table_m);

}  // namespace dampmatch_site
