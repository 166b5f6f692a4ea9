#include "profile/published_curve_forms.hpp"

#include <cstdio>

#include "curve_sets/curve_models.hpp"
#include "profile/mean_effective_stress.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {
namespace {

// "FILE:LINE: layer 2 (clay): curves: KEY", at the key's line when it is
// there, at the curves table's otherwise.
std::string key_place(const TableFields& curves, const char* key) {
    const toml::node* node = curves.find(key);
    const toml::source_region& where = node ? node->source() : curves.table.source();
    return located_message(curves.source, static_cast<int>(where.begin.line), curves.place + ": " + key);
}

std::optional<double> number(const TableFields& curves, const char* key) {
    const toml::node* node = curves.find(key);
    if (!node) return std::nullopt;
    return curves.finite_number(*node, key);
}

}  // namespace

LayerCurves read_published_curve_model(const TableFields& curves, CurveFormContext& context) {
    curves.reject_unknown(
        {"model", "plasticity_index", "ocr", "frequency", "uniformity", "d50", "cycles", "mean_stress"});
    CurveModelRequest request;
    request.model = curves.optional_text("model");
    request.plasticity_index_percent = number(curves, "plasticity_index");
    request.ocr = number(curves, "ocr");
    request.frequency_hz = number(curves, "frequency");
    request.uniformity = number(curves, "uniformity");
    request.d50_mm = number(curves, "d50");
    request.cycles = number(curves, "cycles");
    const CurveModelNames names = {key_place(curves, "model"),      key_place(curves, "plasticity_index"),
                                   key_place(curves, "ocr"),        key_place(curves, "frequency"),
                                   key_place(curves, "uniformity"), key_place(curves, "d50"),
                                   key_place(curves, "cycles"),     key_place(curves, "mean_stress")};
    const CurveModelParameters model = check_curve_model(request, names);

    double mean_stress_kpa = 0;
    if (const std::optional<double> given = number(curves, "mean_stress")) {
        mean_stress_kpa = check_mean_stress(*given, names.mean_stress);
    } else {
        mean_stress_kpa =
            mid_depth_mean_stress_kpa(context.profile.layers, context.layer, context.profile.water_table_m);
        if (!(mean_stress_kpa > 0)) {
            char stress[32];
            std::snprintf(stress, sizeof stress, "%.4g", mean_stress_kpa);
            throw InputError(names.mean_stress + ": not given, and the mean effective stress at mid-depth is " +
                             stress + " kPa, not positive (soil lighter than water below the water table?)");
        }
    }
    context.layer.mean_stress_kpa = mean_stress_kpa;

    const std::string description = describe_curve_model(model, mean_stress_kpa);
    const std::vector<double> values = model_curve_values(model, mean_stress_kpa, default_model_strains());
    check_layer_curves(curve_set_from_values(values, description), curves, *curves.find("model"), context.warnings);
    return {description, values};
}

}  // namespace dampmatch_site
