#pragma once
// The curve set a Python caller holds, and turning Python values into one.
#include <pybind11/numpy.h>

#include <vector>

#include "curve_sets/curve_set_checks.hpp"
#include "curve_sets/curve_set_reading.hpp"

namespace dampmatch_python {

struct CurveSet {
    dampmatch_site::CurveSetInput input;
};

// Throws InputError for a count other than 45 or a value that is not finite.
CurveSet curve_set_from_python_values(const std::vector<double>& values);
CurveSet curve_set_from_arrays(const std::vector<double>& strain_percent, const std::vector<double>& g_gmax,
                               const std::vector<double>& damping_percent);

// The 45 values; throws InputError with the first read problem.
std::vector<double> readable_values(const CurveSet& curves);

// A set with check errors is refused (InputError naming the set and the count)
// unless forced; an unreadable one always is.
void require_runnable(const CurveSet& curves, bool force);

int count_errors(const std::vector<dampmatch_site::CheckMessage>& messages);

// Throws InputError naming gmax unless it is positive and finite.
void require_positive_gmax(double gmax);

}  // namespace dampmatch_python
