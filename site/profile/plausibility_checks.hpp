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

// The site's fundamental frequency, 4 H over the travel-time average Vs.
double fundamental_frequency_hz(const Profile& profile);

}  // namespace dampmatch_site
