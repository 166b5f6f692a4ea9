#pragma once
// `strength_kpa = 60` (undrained) or `friction_angle = 32` (degrees; the
// strength is then σ'v tan φ at each depth), in a layer to check its curves
// against, or in a model's curves table to correct them to.
#include "profile/profile.hpp"
#include "profile/toml_fields.hpp"

namespace dampmatch_site {

// Throws InputError naming the key: a strength that is not positive, an
// angle not between 0 and 90 degrees, or both given.
ShearStrength read_shear_strength(const TableFields& fields);

}  // namespace dampmatch_site
