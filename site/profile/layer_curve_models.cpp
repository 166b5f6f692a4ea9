#include "profile/layer_curve_models.hpp"

#include <cstdio>

#include "profile/mean_effective_stress.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {

void make_model_curves(Profile& profile, const std::vector<std::optional<CurveModel>>& models,
                       const std::vector<std::string>& mean_stress_keys) {
    const std::vector<double> mid_depth_kpa = mid_depth_mean_stresses_kpa(profile);
    for (std::size_t i = 0; i < profile.layers.size() && i < models.size(); ++i) {
        if (!models[i]) continue;
        ProfileLayer& layer = profile.layers[i];
        if (!layer.mean_stress_kpa) {
            // Only soil lighter than water below the water table gets here.
            if (!(mid_depth_kpa[i] > 0)) {
                char stress[32];
                std::snprintf(stress, sizeof stress, "%.4g", mid_depth_kpa[i]);
                throw InputError(mean_stress_keys[i] + ": not given, and the mean effective stress at mid-depth is " +
                                 stress + " kPa, not positive");
            }
            layer.mean_stress_kpa = mid_depth_kpa[i];
        }
        layer.curves.description = describe_curve_model(*models[i], *layer.mean_stress_kpa);
        layer.curves.values = model_curve_values(*models[i], *layer.mean_stress_kpa, default_model_strains());
    }
}

}  // namespace dampmatch_site
