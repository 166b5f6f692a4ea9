#pragma once
// Writing long strain,stress paths: shortest text that reads back as the
// same double, in large chunks, so that a history of a million lines is
// written in a fraction of a second.
#include <cstdio>
#include <string>
#include <vector>

#include "curve_sets/loop_measurement.hpp"

namespace dampmatch_cli {

// `header` (with its newline), then one "strain,stress" line per point; the
// strain printed is strains_as_given[i], the unit the user gave it in.
// Stops at the first chunk standard output cannot take; the stream keeps the error.
void write_path_csv(std::FILE* out, const std::string& header, const std::vector<double>& strains_as_given,
                    const std::vector<dampmatch_site::PathPoint>& path);

}  // namespace dampmatch_cli
