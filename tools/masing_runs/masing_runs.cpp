#include "masing_runs.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace dampmatch_masing_runs {
namespace {

constexpr std::size_t rows = 15;

std::vector<std::pair<std::string, double>> pairs(const std::vector<dampmatch::FittedParameter>& parameters) {
    std::vector<std::pair<std::string, double>> out;
    for (const dampmatch::FittedParameter& p : parameters) out.emplace_back(p.name, p.value);
    return out;
}

// The damping (%) at the curves' smallest strain.
std::optional<double> small_strain_damping_percent(const std::vector<double>& values) {
    if (values.size() != 3 * rows) return std::nullopt;
    std::size_t smallest = 0;
    for (std::size_t i = 1; i < rows; ++i) {
        if (std::fabs(values[i]) < std::fabs(values[smallest])) smallest = i;
    }
    return values[2 * rows + smallest];
}

std::string rounded(double percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", percent);
    return text;
}

}  // namespace

std::optional<dampmatch::MasingFamily> masing_family(const std::string& library_choice) {
    if (library_choice == "mkz") return dampmatch::MasingFamily::mkz;
    if (library_choice == "gqh") return dampmatch::MasingFamily::gqh;
    return std::nullopt;
}

dampmatch_site::ModelFit model_fit(dampmatch::MasingFamily family, const std::vector<double>& curve_values) {
    const dampmatch::MasingFit fit = dampmatch::fit_masing_curves(family, curve_values);
    dampmatch_site::ModelFit record;
    record.model = fit.model;
    record.backbone = pairs(fit.backbone);
    record.reduction = pairs(fit.reduction);
    record.small_strain_damping_percent = fit.small_strain_damping_percent;
    record.worst_modulus_misfit = fit.worst_modulus_misfit;
    record.worst_modulus_row = fit.worst_modulus_row;
    record.worst_damping_misfit_percent = fit.worst_damping_misfit_percent;
    record.worst_damping_row = fit.worst_damping_row;
    // Nothing fitted (fewer than 45 finite values): nothing to warn of here,
    // the run itself refuses such curves.
    record.follows_modulus = fit.follows_modulus || !fit.complete;
    record.follows_damping = fit.follows_damping || !fit.complete;
    return record;
}

void record_model_fits(dampmatch_site::SiteOptions& options, dampmatch::MasingFamily family) {
    options.model_fit = [family](const std::vector<double>& values) { return model_fit(family, values); };
}

std::optional<std::string> missing_viscous_damping(dampmatch::MasingFamily family,
                                                   const dampmatch_site::Profile& profile) {
    if (profile.rayleigh && profile.rayleigh->damping_percent > 0) return std::nullopt;
    double lowest = INFINITY, highest = 0;
    for (const dampmatch_site::ProfileLayer& layer : profile.layers) {
        if (const auto damping = small_strain_damping_percent(layer.curves.values)) {
            lowest = std::min(lowest, *damping);
            highest = std::max(highest, *damping);
        }
    }
    const std::string model = family == dampmatch::MasingFamily::mkz ? "MKZ" : "GQ/H";
    std::string curves;
    if (highest > 0) {
        curves = " (the curves give " + rounded(lowest) + (highest > lowest ? " to " + rounded(highest) : std::string()) +
                 " % at their smallest strain)";
    }
    return "the " + model + " model dissipates nothing at small strains and the profile gives no Rayleigh damping" +
           curves + ": give it in [damping] as rayleigh = { damping = D, frequencies = [F1, F2] }";
}

}  // namespace dampmatch_masing_runs
