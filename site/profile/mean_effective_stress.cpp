#include "profile/mean_effective_stress.hpp"

#include <algorithm>

namespace dampmatch_site {

LayerTop layer_top(const std::vector<ProfileLayer>& above) {
    LayerTop top;
    for (const ProfileLayer& over : above) top = next_layer_top(top, over);
    return top;
}

LayerTop next_layer_top(const LayerTop& top, const ProfileLayer& layer) {
    return {top.depth_m + layer.thickness_m, top.total_stress_kpa + layer.unit_weight_kn_m3 * layer.thickness_m};
}

double vertical_effective_stress_kpa(const LayerTop& top, const ProfileLayer& layer, double depth_in_layer_m,
                                     std::optional<double> water_table_m) {
    const double depth_m = top.depth_m + depth_in_layer_m;
    const double vertical_kpa = top.total_stress_kpa + layer.unit_weight_kn_m3 * depth_in_layer_m;
    const double pore_kpa = water_table_m ? water_unit_weight_kn_m3 * std::max(0.0, depth_m - *water_table_m) : 0.0;
    return vertical_kpa - pore_kpa;
}

double mid_depth_mean_stress_kpa(const std::vector<ProfileLayer>& above, const ProfileLayer& layer,
                                 std::optional<double> water_table_m) {
    return mean_from_vertical_kpa(
        vertical_effective_stress_kpa(layer_top(above), layer, layer.thickness_m / 2, water_table_m), layer.k0);
}

}  // namespace dampmatch_site
