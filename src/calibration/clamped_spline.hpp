#pragma once
#include <cstddef>
#include <vector>

// A cubic spline is carried as knots x, values y and one coefficient c[i] per
// knot: half the second derivative at x[i]. The linear and cubic coefficients
// of an interval are derived from its two neighbouring c on every evaluation.

// Coefficients of the spline through (x, y) with first derivative start_slope
// at x[0] and end_slope at x[n-1]. Knots must strictly increase; with fewer
// than two knots the result is n zeros.
std::vector<double> build_clamped_spline(const std::vector<double>& x, const std::vector<double>& y,
                                         double start_slope, double end_slope);

// S(at). Below the first knot the first value, at or beyond the last knot the
// last value, NaN for a NaN point; nothing outside the n entries is read.
double eval_spline(const double* c, const double* x, const double* y, std::size_t n, double at);

inline double eval_spline(const std::vector<double>& c, const std::vector<double>& x,
                          const std::vector<double>& y, double at) {
    return eval_spline(c.data(), x.data(), y.data(), x.size(), at);
}
