#include "results/result_summaries.hpp"

#include <algorithm>

#include "spectra/response_spectrum.hpp"

namespace dampmatch_site {

ResponseSpectra response_spectra(const SurfaceHistories& surface, double dt_s) {
    ResponseSpectra spectra;
    spectra.period_s = spectrum_periods();
    spectra.input_psa_g = pseudo_spectral_acceleration(surface.input_accel_g, dt_s, spectra.period_s);
    spectra.surface_psa_g = pseudo_spectral_acceleration(surface.surface_accel_g, dt_s, spectra.period_s);
    for (std::size_t i = 0; i < spectra.period_s.size(); ++i) {
        spectra.ratio.push_back(spectra.input_psa_g[i] > 0 ? spectra.surface_psa_g[i] / spectra.input_psa_g[i] : 0.0);
    }
    return spectra;
}

std::vector<LayerResult> layer_results(const Profile& profile, const std::vector<SublayerResult>& sublayers) {
    std::vector<LayerResult> layers;
    double top_m = 0;
    for (const ProfileLayer& layer : profile.layers) {
        layers.push_back({layer.name, top_m, top_m + layer.thickness_m, 0, 0, 0, layer.curves.description,
                          layer.mean_stress_kpa});
        top_m += layer.thickness_m;
    }
    for (const SublayerResult& sublayer : sublayers) {
        LayerResult& layer = layers[static_cast<std::size_t>(sublayer.layer_index)];
        layer.max_strain_percent = std::max(layer.max_strain_percent, sublayer.max_strain_percent);
        layer.max_stress_kpa = std::max(layer.max_stress_kpa, sublayer.max_stress_kpa);
        layer.pga_g = std::max(layer.pga_g, sublayer.pga_g);
    }
    return layers;
}

}  // namespace dampmatch_site
