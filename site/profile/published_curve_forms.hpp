#pragma once
// `curves = { model = "darendeli", plasticity_index = 20, ocr = 1.0 }` and
// `curves = { model = "menq", uniformity = 10, d50 = 5 }`: a layer's curves
// from a published model, at the layer's `mean_stress` (kPa) or, without it,
// at the mean effective stress of its mid-depth.
#include "profile/curve_forms.hpp"

namespace dampmatch_site {

// Sets the layer's mean_stress_kpa to the stress the curves were made at.
LayerCurves read_published_curve_model(const TableFields& curves, CurveFormContext& context);

}  // namespace dampmatch_site
