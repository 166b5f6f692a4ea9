#pragma once
// Curves of profile layers that name a published model instead of a curve
// set: made once the whole profile is read, at the layer's mean effective
// stress, its own or the one at its mid-depth.
#include <optional>
#include <string>
#include <vector>

#include "curve_sets/curve_models.hpp"
#include "profile/profile.hpp"

namespace dampmatch_site {

// models[i] is empty for a layer whose curves came from elsewhere. A model
// layer without mean_stress_kpa gets the mid-depth one, which it then keeps
// (results report it); its curves are the model's at the default strains.
// Throws InputError starting with mean_stress_keys[i] when the computed
// stress of a model layer is not positive.
void make_model_curves(Profile& profile, const std::vector<std::optional<CurveModel>>& models,
                       const std::vector<std::string>& mean_stress_keys);

}  // namespace dampmatch_site
