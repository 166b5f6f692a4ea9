#pragma once
// A model layer's curves at one sublayer's effective stress: cutting a layer
// into thinner layers of the same soil then leaves every sublayer's curves
// where they were.
#include <vector>

#include "profile/profile.hpp"

namespace dampmatch_site {

struct SublayerCurves {
    std::vector<double> values;  // 45, in input order
    double mean_stress_kpa = 0;
    double reference_strain_percent = 0;
};

// At the model's given mean stress, else at σ'm = σ'v (1 + 2 K0) / 3.
SublayerCurves model_curves_at(const ModelCurves& curves, double vertical_stress_kpa, double k0);

}  // namespace dampmatch_site
