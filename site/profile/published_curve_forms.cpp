#include "profile/published_curve_forms.hpp"

#include <cstdio>

#include "curve_sets/curve_models.hpp"
#include "profile/mean_effective_stress.hpp"
#include "profile/model_curves.hpp"
#include "profile/sublayers.hpp"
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

// Each sublayer's curves are made at its own σ'm, which is linear in depth
// within the layer: the top and bottom sublayers bound it.
void check_sublayer_stresses(const CurveFormContext& context, const std::string& name) {
    const ProfileLayer& layer = context.layer;
    const double count = sublayer_count(layer, context.profile.discretization);
    const double half_sublayer_m = layer.thickness_m / count / 2;
    const LayerTop top = layer_top(context.profile.layers);
    for (const double depth_m : {half_sublayer_m, layer.thickness_m - half_sublayer_m}) {
        const double mean_kpa = mean_from_vertical_kpa(
            vertical_effective_stress_kpa(top, layer, depth_m, context.profile.water_table_m), layer.k0);
        if (!(mean_kpa > 0)) {
            char stress[96];
            std::snprintf(stress, sizeof stress, "%.4g kPa at %.4g m below the layer's top", mean_kpa, depth_m);
            throw InputError(name + ": not given, and the mean effective stress is " + stress +
                             ", not positive (soil lighter than water below the water table?)");
        }
    }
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

    ModelCurves made{model, std::nullopt, default_model_strains()};
    if (const std::optional<double> given = number(curves, "mean_stress")) {
        made.mean_stress_kpa = check_mean_stress(*given, names.mean_stress);
    } else {
        check_sublayer_stresses(context, names.mean_stress);
    }
    const LayerTop top = layer_top(context.profile.layers);
    const double mid_depth_kpa =
        vertical_effective_stress_kpa(top, context.layer, context.layer.thickness_m / 2, context.profile.water_table_m);
    const SublayerCurves at_mid_depth = model_curves_at(made, mid_depth_kpa, context.layer.k0);
    context.layer.mean_stress_kpa = at_mid_depth.mean_stress_kpa;
    context.layer.model_curves = made;

    const std::string description = describe_curve_model(model, at_mid_depth.mean_stress_kpa);
    check_layer_curves(curve_set_from_values(at_mid_depth.values, description), curves, *curves.find("model"),
                       context.warnings);
    return {description, at_mid_depth.values};
}

}  // namespace dampmatch_site
