#pragma once
// The equivalent-linear settings a caller gives (the command line, Python),
// checked as the profile's [equivalent_linear] table is.
#include <string>

#include "profile/profile.hpp"

namespace dampmatch_site {

// How the caller names each setting: "--strain-ratio" or "strain_ratio".
struct EquivalentLinearNames {
    std::string strain_ratio;
    std::string tolerance;
    std::string iterations;
};

// Throws InputError naming the setting and its value: a strain ratio not in
// (0, 1], a tolerance that is not a positive number, iterations not from 1
// to max_equivalent_linear_iterations.
void check_equivalent_linear_settings(const EquivalentLinearSettings& given, const EquivalentLinearNames& names);

}  // namespace dampmatch_site
