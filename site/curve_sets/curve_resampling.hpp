#pragma once
// A lab table of any length turned into the 15 rows the library takes:
// G/Gmax and damping linear in log strain between the table's rows, as such
// curves are drawn and read.
#include <vector>

#include "curve_sets/curve_set_reading.hpp"

namespace dampmatch_site {

// `count` strains from first to last (both exactly), evenly spaced in log strain.
std::vector<double> log_spaced_strains(double first_percent, double last_percent, int count);

// The table's G/Gmax and damping at each strain. The table's strains must
// increase and be positive, and every strain must lie within the table's
// first and last (no extrapolation): a strain outside is the caller's fault.
std::vector<CurveRow> resample_curves(const std::vector<CurveRow>& table, const std::vector<double>& strains_percent);

}  // namespace dampmatch_site
