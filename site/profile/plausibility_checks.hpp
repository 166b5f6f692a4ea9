#pragma once
// Values a profile may hold that read well but describe no likely site: a
// unit in kg/m³, a bedrock softer than the soil on it, a discretization that
// leaves out the site's own response. Each is a warning naming the key and
// its value; the analysis runs.
#include <toml++/toml.h>

#include <string>
#include <vector>

#include "profile/profile.hpp"

namespace dampmatch_site {

// `root` is the profile's TOML, read into `profile` without error.
std::vector<std::string> plausibility_warnings(const toml::table& root, const Profile& profile);

// A motion scaled to more than 2 g, named by its option ("--scale-pga");
// empty when it is not.
std::vector<std::string> scaled_peak_warnings(double pga_g, const std::string& option);

// The site's fundamental frequency, 4 H over the travel-time average Vs.
double fundamental_frequency_hz(const Profile& profile);

}  // namespace dampmatch_site
