#include "profile/sublayers.hpp"

#include <algorithm>
#include <cmath>

namespace dampmatch_site {

double sublayer_count(const ProfileLayer& layer, const Discretization& discretization) {
    const double largest_m = discretization.wavelength_fraction * layer.vs_m_s / discretization.max_frequency_hz;
    // A layer of exactly n largest sublayers stays at n despite rounding.
    return std::max(1.0, std::ceil(layer.thickness_m / largest_m * (1 - 1e-12)));
}

std::vector<Sublayer> split_into_sublayers(const Profile& profile) {
    std::vector<Sublayer> sublayers;
    double top_m = 0;
    for (std::size_t i = 0; i < profile.layers.size(); ++i) {
        const ProfileLayer& layer = profile.layers[i];
        // Bounded by max_sublayers in a profile that was read.
        const int count = static_cast<int>(std::min(sublayer_count(layer, profile.discretization),
                                                    static_cast<double>(max_sublayers)));
        const double thickness_m = layer.thickness_m / count;
        for (int k = 0; k < count; ++k) {
            Sublayer sublayer;
            sublayer.layer_index = static_cast<int>(i);
            sublayer.top_m = top_m + k * thickness_m;
            sublayer.thickness_m = thickness_m;
            sublayer.vs_m_s = layer.vs_m_s;
            sublayer.density_t_m3 = density_t_m3(layer.unit_weight_kn_m3);
            sublayer.gmax_kpa = gmax_kpa(layer);
            sublayers.push_back(sublayer);
        }
        top_m += layer.thickness_m;
    }
    return sublayers;
}

}  // namespace dampmatch_site
