#include "profile/sublayers.hpp"

#include <algorithm>
#include <cmath>

namespace dampmatch_site {

std::vector<Sublayer> split_into_sublayers(const Profile& profile) {
    std::vector<Sublayer> sublayers;
    double top_m = 0;
    for (std::size_t i = 0; i < profile.layers.size(); ++i) {
        const ProfileLayer& layer = profile.layers[i];
        const double largest_m =
            profile.discretization.wavelength_fraction * layer.vs_m_s / profile.discretization.max_frequency_hz;
        // A layer of exactly n largest sublayers stays at n despite rounding.
        const int count = std::max(1, static_cast<int>(std::ceil(layer.thickness_m / largest_m * (1 - 1e-12))));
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
