#pragma once
// A profile's [rvt] table: the keys of a random-vibration run as --rvt spells
// them, which make the profile's runs RVT runs with those choices; the
// command's --rvt (Python's and a batch case's rvt) goes over them key by key.
#include <string>
#include <vector>

#include "profile/profile.hpp"
#include "profile/toml_fields.hpp"

namespace dampmatch_site {

// The table's keys, each known (else an error naming it and the nearest key)
// and of its kind, in the file's order. Their values and how they go
// together are checked once the run's keys are known in whole.
std::vector<ProfileRvtKey> read_rvt_table(const TableFields& fields, const std::string& directory);

}  // namespace dampmatch_site
