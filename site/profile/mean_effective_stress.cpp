#include "profile/mean_effective_stress.hpp"

#include <algorithm>

namespace dampmatch_site {

std::vector<double> mid_depth_mean_stresses_kpa(const Profile& profile) {
    std::vector<double> stresses;
    double top_m = 0;
    double stress_at_top_kpa = 0;
    for (const ProfileLayer& layer : profile.layers) {
        const double depth_m = top_m + layer.thickness_m / 2;
        const double vertical_kpa = stress_at_top_kpa + layer.unit_weight_kn_m3 * (layer.thickness_m / 2);
        const double pore_kpa =
            profile.water_table_m ? water_unit_weight_kn_m3 * std::max(0.0, depth_m - *profile.water_table_m) : 0.0;
        stresses.push_back((vertical_kpa - pore_kpa) * (1 + 2 * layer.k0) / 3);
        top_m += layer.thickness_m;
        stress_at_top_kpa += layer.unit_weight_kn_m3 * layer.thickness_m;
    }
    return stresses;
}

}  // namespace dampmatch_site
