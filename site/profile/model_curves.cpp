#include "profile/model_curves.hpp"

#include "profile/mean_effective_stress.hpp"

namespace dampmatch_site {

SublayerCurves model_curves_at(const ModelCurves& curves, double vertical_stress_kpa, double k0) {
    SublayerCurves made;
    made.mean_stress_kpa = curves.mean_stress_kpa ? *curves.mean_stress_kpa : mean_from_vertical_kpa(vertical_stress_kpa, k0);
    made.values = model_curve_values(curves.model, made.mean_stress_kpa, curves.strains_percent);
    made.reference_strain_percent = curve_model_shape(curves.model, made.mean_stress_kpa).reference_strain_percent;
    return made;
}

}  // namespace dampmatch_site
