#include "profile/sublayers.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "profile/mean_effective_stress.hpp"
#include "profile/model_curves.hpp"

namespace dampmatch_site {

double sublayer_count(const ProfileLayer& layer, const Discretization& discretization) {
    const double largest_m = discretization.wavelength_fraction * layer.vs_m_s / discretization.max_frequency_hz;
    // A layer of exactly n largest sublayers stays at n despite rounding.
    return std::max(1.0, std::ceil(layer.thickness_m / largest_m * (1 - 1e-12)));
}

std::vector<Sublayer> split_into_sublayers(const Profile& profile) {
    std::vector<Sublayer> sublayers;
    LayerTop top;
    for (std::size_t i = 0; i < profile.layers.size(); ++i) {
        const ProfileLayer& layer = profile.layers[i];
        // Bounded by max_sublayers in a profile that was read.
        const int count = static_cast<int>(std::min(sublayer_count(layer, profile.discretization),
                                                    static_cast<double>(max_sublayers)));
        const double thickness_m = layer.thickness_m / count;
        for (int k = 0; k < count; ++k) {
            Sublayer sublayer;
            sublayer.layer_index = static_cast<int>(i);
            // The layer's thickness divided last, so that depths read as they would be
            // written (2.4 m, not 2.4000000000000004 m).
            sublayer.top_m = top.depth_m + k * layer.thickness_m / count;
            sublayer.depth_m = top.depth_m + (2 * k + 1) * layer.thickness_m / (2 * count);
            sublayer.thickness_m = thickness_m;
            sublayer.vs_m_s = layer.vs_m_s;
            sublayer.density_t_m3 = density_t_m3(layer.unit_weight_kn_m3);
            sublayer.gmax_kpa = gmax_kpa(layer);
            sublayer.vertical_stress_kpa =
                vertical_effective_stress_kpa(top, layer, (k + 0.5) * thickness_m, profile.water_table_m);
            if (layer.model_curves) {
                SublayerCurves curves =
                    model_curves_at(*layer.model_curves, sublayer.vertical_stress_kpa, layer.k0, sublayer.gmax_kpa);
                sublayer.curve_values = std::move(curves.values);
                sublayer.mean_stress_kpa = curves.mean_stress_kpa;
                sublayer.reference_strain_percent = curves.reference_strain_percent;
            } else {
                sublayer.curve_values = layer.curves.values;
            }
            if (layer.curve_deviation)
                sublayer.curve_values = deviated_curve_values(sublayer.curve_values, *layer.curve_deviation);
            sublayer.implied_strength_kpa = implied_strength_kpa(sublayer.curve_values, sublayer.gmax_kpa);
            sublayer.given_strength_kpa = strength_at_kpa(layer.strength, sublayer.vertical_stress_kpa);
            sublayers.push_back(std::move(sublayer));
        }
        top = next_layer_top(top, layer);
    }
    return sublayers;
}

std::vector<Sublayer> sublayers_above(std::vector<Sublayer> sublayers, double depth_m) {
    std::size_t kept = 0;
    while (kept < sublayers.size() && sublayers[kept].top_m < depth_m * (1 - 1e-12)) ++kept;
    sublayers.resize(std::max<std::size_t>(kept, 1));
    Sublayer& last = sublayers.back();
    if (last.top_m + last.thickness_m > depth_m * (1 + 1e-12)) {
        last.thickness_m = depth_m - last.top_m;
        last.depth_m = last.top_m + 0.5 * last.thickness_m;
    }
    return sublayers;
}

}  // namespace dampmatch_site
