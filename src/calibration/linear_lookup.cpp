#include "calibration/linear_lookup.hpp"

#include <limits>

#include "calibration/interval_search.hpp"

double interp_linear(const double* p, const double* v, std::size_t n, double at) {
    const IntervalSearch found = find_interval(p, n, at);
    switch (found.where) {
        case IntervalSearch::Where::not_a_number: return at;
        case IntervalSearch::Where::below_first: return v[0];
        case IntervalSearch::Where::at_or_beyond_last: return n == 0 ? std::numeric_limits<double>::quiet_NaN() : v[n - 1];
        case IntervalSearch::Where::inside: break;
    }
    const std::size_t i = found.index;
    // Product first, then the quotient, then the sum.
    return (v[i + 1] - v[i]) * (at - p[i]) / (p[i + 1] - p[i]) + v[i];
}
