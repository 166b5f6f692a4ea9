#pragma once
// G/Gmax and damping read off a layer's curve set, as the frequency-domain
// methods use them.
#include "frequency/soil_column.hpp"
#include <vector>

#include "profile/profile.hpp"

namespace dampmatch_site {

// Interpolated linearly in log strain between the 15 points; the end points'
// values outside them.
SoilProperties properties_at_strain(const std::vector<double>& curve_values, double strain_percent);

// The values at the curve set's smallest strain: the linear method's.
SoilProperties smallest_strain_properties(const std::vector<double>& curve_values);

}  // namespace dampmatch_site
