#pragma once
// The depths a run writes its results at, checked against the profile.
#include <string>
#include <vector>

#include "frequency/amplification_bound.hpp"
#include "profile/profile.hpp"

namespace dampmatch_site {

// Throws InputError naming `key` for more than max_output_depths depths, a
// depth that is not finite, lies above the surface or below the column's
// base, or is given twice.
void check_output_depths(const std::vector<double>& depths_m, const Profile& profile, const std::string& key);

// Throws InputError naming the keys of `input` for a depth outside the
// profile (as check_output_depths) or a bound that is not a finite number of
// at least 1; nothing for a motion at the base.
void check_input_depth(const Profile& profile, const BoundedInput& input);

// Throws InputError naming `key` for more than max_output_depths depths.
void check_output_depth_count(std::size_t depths, const std::string& key);

// The depths with -0 made 0, the surface, as files and records name it.
std::vector<double> unsigned_zero_depths(std::vector<double> depths_m);

}  // namespace dampmatch_site
