#include "profile/mean_effective_stress.hpp"

#include <algorithm>

namespace dampmatch_site {

double mid_depth_mean_stress_kpa(const std::vector<ProfileLayer>& above, const ProfileLayer& layer,
                                 std::optional<double> water_table_m) {
    double top_m = 0;
    double vertical_kpa = 0;
    for (const ProfileLayer& over : above) {
        top_m += over.thickness_m;
        vertical_kpa += over.unit_weight_kn_m3 * over.thickness_m;
    }
    const double depth_m = top_m + layer.thickness_m / 2;
    vertical_kpa += layer.unit_weight_kn_m3 * (layer.thickness_m / 2);
    const double pore_kpa = water_table_m ? water_unit_weight_kn_m3 * std::max(0.0, depth_m - *water_table_m) : 0.0;
    return (vertical_kpa - pore_kpa) * (1 + 2 * layer.k0) / 3;
}

}  // namespace dampmatch_site
