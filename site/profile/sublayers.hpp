#pragma once
// Splitting a profile's layers into the sublayers the analyses work on.
#include <cstddef>
#include <vector>

#include "profile/profile.hpp"

namespace dampmatch_site {

// More sublayers than this in a profile are refused when it is read: they come
// from a thickness, a velocity or a frequency no analysis could step through,
// and would take more storage than the machine has.
constexpr std::size_t max_sublayers = 100000;

// How many sublayers `layer` is split into, as a double (it may be huge).
double sublayer_count(const ProfileLayer& layer, const Discretization& discretization);

// Each layer into the fewest equal sublayers no thicker than
// wavelength_fraction * vs / max_frequency, top down; a model layer's
// sublayers each with the curves of its own mean effective stress.
std::vector<Sublayer> split_into_sublayers(const Profile& profile);

// The sublayers above depth_m, the one holding it cut there: the column of a
// within motion given at that depth, on a rigid base. The cut sublayer keeps
// its curves and stresses, those of the whole it is part of; a depth within
// rounding of a sublayer's base ends the column at that base.
std::vector<Sublayer> sublayers_above(std::vector<Sublayer> sublayers, double depth_m);

}  // namespace dampmatch_site
