#pragma once
#include <cstddef>
#include <vector>

// A cubic spline is carried as knots x, values y and one coefficient c[i] per
// knot: half the second derivative at x[i]. The linear and cubic coefficients
// of an interval follow from its two neighbouring c.

// Coefficients of the spline through (x, y) with first derivative start_slope
// at x[0] and end_slope at x[n-1]. Knots must strictly increase; with fewer
// than two knots the result is n zeros.
std::vector<double> build_clamped_spline(const std::vector<double>& x, const std::vector<double>& y,
                                         double start_slope, double end_slope);

// The cubic of interval i in full: S(x) = y + b·t + c·t² + d·t³, t = x - start.
struct SplineInterval {
    double start;
    double y;
    double b;
    double c;
    double d;
};

// Interval i's cubic, derived from c[i], c[i + 1] and the two knots and values.
SplineInterval spline_interval(const double* c, const double* x, const double* y, std::size_t i);

// Every interval's cubic, formed once, for callers that evaluate one spline
// often: evaluating from them gives the same bits as eval_spline, which forms
// the interval again on each call.
std::vector<SplineInterval> spline_intervals(const std::vector<double>& c, const std::vector<double>& x,
                                             const std::vector<double>& y);

// c·t² + (b·t + y) + d·t³, summed in exactly this order.
inline double eval_interval(const SplineInterval& piece, double at) {
    const double t = at - piece.start;
    return ((piece.c * t) * t + (piece.b * t + piece.y)) + ((piece.d * t) * t) * t;
}

// S(at). Below the first knot the first value, at or beyond the last knot the
// last value, NaN for a NaN point; nothing outside the n entries is read.
double eval_spline(const double* c, const double* x, const double* y, std::size_t n, double at);

inline double eval_spline(const std::vector<double>& c, const std::vector<double>& x,
                          const std::vector<double>& y, double at) {
    return eval_spline(c.data(), x.data(), y.data(), x.size(), at);
}
