#include "result_records/result_summaries.hpp"

#include <algorithm>
#include <cmath>

#include "common/number_text.hpp"
#include "curve_sets/curve_set_reading.hpp"
#include "profile/mean_effective_stress.hpp"
#include "profile/model_curves.hpp"
#include "profile/sublayers.hpp"
#include "reading/table_reading.hpp"
#include "spectra/response_spectrum.hpp"

namespace dampmatch_site {

ResponseSpectra response_spectra(const Motion& motion, const SurfaceHistories& surface) {
    return response_spectra(pseudo_spectral_acceleration(motion.accel_g, motion.dt_s, spectrum_periods()),
                            surface.surface_accel_g, motion.dt_s);
}

ResponseSpectra response_spectra(const std::vector<double>& input_psa_g, const std::vector<double>& surface_accel_g,
                                 double dt_s, int threads) {
    ResponseSpectra spectra;
    spectra.period_s = spectrum_periods();
    spectra.input_psa_g = input_psa_g;
    spectra.surface_psa_g = pseudo_spectral_acceleration(surface_accel_g, dt_s, spectra.period_s, 0.05, threads);
    for (std::size_t i = 0; i < spectra.period_s.size(); ++i) {
        spectra.ratio.push_back(spectra.input_psa_g[i] > 0 ? spectra.surface_psa_g[i] / spectra.input_psa_g[i] : 0.0);
    }
    return spectra;
}

void describe_sublayer_soil(SublayerResult& result, const Sublayer& sublayer) {
    result.mean_stress_kpa = sublayer.mean_stress_kpa;
    result.reference_strain_percent = sublayer.reference_strain_percent;
    result.vertical_stress_kpa = sublayer.vertical_stress_kpa;
    result.implied_strength_kpa = sublayer.implied_strength_kpa;
    if (sublayer.vertical_stress_kpa > 0) {
        result.implied_strength_ratio = sublayer.implied_strength_kpa / sublayer.vertical_stress_kpa;
    }
    result.strength_kpa = sublayer.given_strength_kpa;
}

void complete_profile_results(SiteResults& results, const Profile& profile) {
    double depth_m = 0;
    for (const ProfileLayer& layer : profile.layers) depth_m += layer.thickness_m;
    results.base.depth_m = depth_m;
    results.base.vs_m_s = profile.bedrock.vs_m_s;
    results.base.unit_weight_kn_m3 = profile.bedrock.unit_weight_kn_m3;
    results.base.damping_percent = profile.bedrock.damping_percent;
    results.water_table_m = profile.water_table_m;
    for (SublayerResult& s : results.sublayers) {
        if (s.vertical_stress_kpa) {
            const double k0 = profile.layers[static_cast<std::size_t>(s.layer_index)].k0;
            s.mean_effective_stress_kpa = mean_from_vertical_kpa(*s.vertical_stress_kpa, k0);
            if (*s.vertical_stress_kpa > 0) s.max_stress_ratio = s.max_stress_kpa / *s.vertical_stress_kpa;
        }
        if (s.g_gmax) s.compatible_vs_m_s = s.vs_m_s * std::sqrt(*s.g_gmax);
    }
}

std::vector<LayerResult> layer_results(const Profile& profile, const std::vector<SublayerResult>& sublayers) {
    std::vector<LayerResult> layers;
    // Each layer's middle sublayer, whose curves stand for the layer's.
    const std::vector<Sublayer> split = split_into_sublayers(profile);
    std::vector<std::vector<const Sublayer*>> of_layer(profile.layers.size());
    for (const Sublayer& sublayer : split) of_layer[static_cast<std::size_t>(sublayer.layer_index)].push_back(&sublayer);
    LayerTop top;
    for (const ProfileLayer& layer : profile.layers) {
        LayerResult result;
        result.name = layer.name;
        result.unit_weight_kn_m3 = layer.unit_weight_kn_m3;
        result.vs_m_s = layer.vs_m_s;
        if (const std::vector<const Sublayer*>& own = of_layer[layers.size()]; !own.empty()) {
            result.curve_values = own[own.size() / 2]->curve_values;
            result.curves_depth_m = own[own.size() / 2]->depth_m;
        }
        result.top_m = top.depth_m;
        result.bottom_m = top.depth_m + layer.thickness_m;
        result.curves = layer.curves.description;
        result.mean_stress_kpa = layer.mean_stress_kpa;
        const double vertical_kpa =
            vertical_effective_stress_kpa(top, layer, layer.thickness_m / 2, profile.water_table_m);
        const double implied_kpa = implied_strength_kpa(layer.curves.values, gmax_kpa(layer));
        result.vertical_stress_kpa = vertical_kpa;
        result.implied_strength_kpa = implied_kpa;
        if (vertical_kpa > 0) result.implied_strength_ratio = implied_kpa / vertical_kpa;
        result.strength_kpa = strength_at_kpa(layer.strength, vertical_kpa);
        layers.push_back(result);
        top = next_layer_top(top, layer);
    }
    for (const SublayerResult& sublayer : sublayers) {
        LayerResult& layer = layers[static_cast<std::size_t>(sublayer.layer_index)];
        layer.max_strain_percent = std::max(layer.max_strain_percent, sublayer.max_strain_percent);
        layer.max_stress_kpa = std::max(layer.max_stress_kpa, sublayer.max_stress_kpa);
        layer.pga_g = std::max(layer.pga_g, sublayer.pga_g);
        if (sublayer.max_stress_ratio) {
            layer.max_stress_ratio = std::max(layer.max_stress_ratio.value_or(0.0), *sublayer.max_stress_ratio);
        }
    }
    return layers;
}

std::vector<std::string> past_last_strain_warnings(const Profile& profile,
                                                   const std::vector<double>& largest_strain_percent,
                                                   const std::string& method) {
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < largest_strain_percent.size() && i < profile.layers.size(); ++i) {
        const ProfileLayer& layer = profile.layers[i];
        const std::vector<double>& curves = layer.curves.values;
        if (curves.size() != static_cast<std::size_t>(curve_values)) continue;
        // Strains in percent, then G/Gmax, then damping.
        const double last_strain_percent = curves[curve_rows - 1];
        if (!(largest_strain_percent[i] >= last_strain_percent)) continue;
        std::string beyond;
        if (method == "nonlinear") {
            const double plateau_kpa = gmax_kpa(layer) * curves[2 * curve_rows - 1] * last_strain_percent / 100;
            beyond = "beyond it the model holds the stress of their last point, " + number_text(plateau_kpa, 4) + " kPa";
        } else if (method == "linear") {
            beyond = "the linear method keeps their smallest-strain G/Gmax and damping at any strain";
        } else {
            beyond = "beyond it the " + method + " method keeps their last point's G/Gmax " +
                     number_text(curves[2 * curve_rows - 1], 4) + " and damping " +
                     number_text(curves[3 * curve_rows - 1], 4) + " %";
        }
        std::string place = "layer " + std::to_string(i + 1);
        if (!layer.name.empty()) place += " (" + printable(layer.name) + ")";
        warnings.push_back(place + ": strains up to " + number_text(largest_strain_percent[i], 4) +
                           " % reach the last strain of its curves (" + number_text(last_strain_percent, 4) + " %); " +
                           beyond);
    }
    return warnings;
}

std::vector<double> largest_layer_strains(const std::vector<LayerResult>& layers) {
    std::vector<double> largest;
    for (const LayerResult& layer : layers) largest.push_back(layer.max_strain_percent);
    return largest;
}

}  // namespace dampmatch_site
