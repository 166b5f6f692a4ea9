#include "calibration/clamped_spline.hpp"

#include <limits>

#include "calibration/interval_search.hpp"
#include "calibration/tridiagonal_solve.hpp"

std::vector<double> build_clamped_spline(const std::vector<double>& x, const std::vector<double>& y,
                                         double start_slope, double end_slope) {
    const std::size_t n = x.size();
    if (n < 2) return std::vector<double>(n, 0.0);
    std::vector<double> h(n - 1);
    std::vector<double> s(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        h[i] = x[i + 1] - x[i];
        s[i] = (y[i + 1] - y[i]) / h[i];
    }
    std::vector<double> sub(n, 0.0);
    std::vector<double> diag(n);
    std::vector<double> super(n, 0.0);
    std::vector<double> rhs(n);
    diag[0] = h[0] + h[0];
    super[0] = h[0];
    rhs[0] = s[0] * 3.0 - start_slope * 3.0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double widths = h[i - 1] + h[i];
        sub[i] = h[i - 1];
        diag[i] = widths + widths;
        super[i] = h[i];
        rhs[i] = (s[i] - s[i - 1]) * 3.0;
    }
    sub[n - 1] = h[n - 2];
    diag[n - 1] = h[n - 2] + h[n - 2];
    rhs[n - 1] = end_slope * 3.0 - s[n - 2] * 3.0;
    return solve_tridiagonal(sub, diag, super, rhs);
}

SplineInterval spline_interval(const double* c, const double* x, const double* y, std::size_t i) {
    const double h = x[i + 1] - x[i];
    const double d = (c[i + 1] - c[i]) / (3.0 * h);
    const double b = (y[i + 1] - y[i]) / h - h * c[i] - (d * h) * h;
    return {x[i], y[i], b, c[i], d};
}

std::vector<SplineInterval> spline_intervals(const std::vector<double>& c, const std::vector<double>& x,
                                             const std::vector<double>& y) {
    std::vector<SplineInterval> pieces;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) pieces.push_back(spline_interval(c.data(), x.data(), y.data(), i));
    return pieces;
}

double eval_spline(const double* c, const double* x, const double* y, std::size_t n, double at) {
    const IntervalSearch found = find_interval(x, n, at);
    switch (found.where) {
        case IntervalSearch::Where::not_a_number: return at;
        case IntervalSearch::Where::below_first: return y[0];
        case IntervalSearch::Where::at_or_beyond_last: return n == 0 ? std::numeric_limits<double>::quiet_NaN() : y[n - 1];
        case IntervalSearch::Where::inside: break;
    }
    return eval_interval(spline_interval(c, x, y, found.index), at);
}
