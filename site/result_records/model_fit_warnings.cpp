#include "result_records/model_fit_warnings.hpp"

#include "common/number_text.hpp"
#include "reading/table_reading.hpp"

namespace dampmatch_site {
namespace {

bool follows(const ModelFit& fit) { return fit.follows_modulus && fit.follows_damping; }

// The fit that misses most: by G/Gmax where any misses it, else by damping.
const ModelFit* worst_fit(const std::vector<ModelFit>& fits) {
    const ModelFit* worst = nullptr;
    for (const ModelFit& fit : fits) {
        if (follows(fit)) continue;
        if (worst == nullptr) {
            worst = &fit;
        } else if (!fit.follows_modulus || !worst->follows_modulus) {
            if (!fit.follows_modulus && (worst->follows_modulus || fit.worst_modulus_misfit > worst->worst_modulus_misfit)) {
                worst = &fit;
            }
        } else if (fit.worst_damping_misfit_percent > worst->worst_damping_misfit_percent) {
            worst = &fit;
        }
    }
    return worst;
}

}  // namespace

std::vector<std::string> model_fit_warnings(const std::vector<LayerResult>& layers) {
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const std::vector<ModelFit>& fits = layers[i].model_fits;
        const ModelFit* worst = worst_fit(fits);
        if (worst == nullptr) continue;
        std::string place = "layer " + std::to_string(i + 1);
        if (!layers[i].name.empty()) place += " (" + printable(layers[i].name) + ")";
        if (fits.size() > 1) {
            std::size_t missed = 0;
            for (const ModelFit& fit : fits) missed += follows(fit) ? 0 : 1;
            place += ", its sublayer from " + number_text(worst->top_m, 4) + " to " + number_text(worst->bottom_m, 4) +
                     " m (the worst of " + std::to_string(missed) + " of its " + std::to_string(fits.size()) +
                     " sublayers' curves)";
        }
        std::string misses;
        if (!worst->follows_modulus) {
            misses = "its G/Gmax by " + number_text(worst->worst_modulus_misfit, 3) + " at row " +
                     std::to_string(worst->worst_modulus_row);
        }
        if (!worst->follows_damping) {
            misses += (misses.empty() ? "its damping by " : " and its damping by ") +
                      number_text(worst->worst_damping_misfit_percent, 3) + " % at row " +
                      std::to_string(worst->worst_damping_row);
        }
        warnings.push_back(place + ": the " + worst->model + " fit cannot follow its curves: it misses " + misses +
                           ", more than the published scatter of such curves between 1e-4 % and 1 % (see "
                           "dampmatch check --library)");
    }
    return warnings;
}

}  // namespace dampmatch_site
