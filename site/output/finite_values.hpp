#pragma once
// The last line before the disk: every number of every file of a result set
// is finite, or the set is not written.
#include "output/result_set.hpp"

namespace dampmatch_site {

// CSV files (a header of names, then rows), JSON files (where a non-finite
// number has become null) and the data blocks a picture is drawn from.
// Throws NonFiniteResult naming the first value that is not finite.
void check_finite_values(const ResultFile& file);

}  // namespace dampmatch_site
