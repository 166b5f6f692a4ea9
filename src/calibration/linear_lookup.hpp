#pragma once
#include <cstddef>
#include <vector>

// Piecewise-linear lookup in a non-decreasing table: the first value below the
// first point, the last value at or beyond the last point, NaN for NaN.
double interp_linear(const double* p, const double* v, std::size_t n, double at);

inline double interp_linear(const std::vector<double>& p, const std::vector<double>& v, double at) {
    return interp_linear(p.data(), v.data(), p.size(), at);
}
