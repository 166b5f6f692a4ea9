#pragma once
#include <cmath>
#include <utility>

#include "calibration/sign_of.hpp"

// Ridders' method from the ends x1 and x2. Stops on a residual within tol (not
// on the width of the pair), on a degenerate step, or after 59 iterations, and
// always returns a point at which the residual was evaluated. The ends need
// not bracket a sign change, nor come in order. `residual` is taken by value:
// the finder works on its own copy, so a lambda costs no allocation, and an
// empty std::function throws std::bad_function_call at its first evaluation.
template <class Residual>
double ridders_root(double x1, double x2, Residual residual, double tol) {
    double fa = residual(x1);
    double fb = residual(x2);
    double a = x1;
    double b = x2;
    for (int k = 1;; ++k) {
        if (!(std::fabs(fa) > tol)) return a;  // also ends on a NaN fa
        if (k >= 60) return a;
        if (std::fabs(fb) <= tol) return b;
        if (std::isnan(fb)) return a;

        const double m = (a + b) * 0.5;
        const double fm = residual(m);
        if (fm == 0.0 || std::fabs(fm) <= tol) return m;
        if (fa - fb == 0.0) return a;
        const double q = fm * fm - fa * fb;
        if (q == 0.0) return a;
        const double n =
            (((m - a) * static_cast<double>(sign_of(fa - fb))) * fm) / std::sqrt(std::fabs(q)) + m;
        const double fn = residual(n);
        if (fn == 0.0 || std::fabs(fn) <= tol) return n;

        if (sign_of(fm) != sign_of(fn)) {
            a = m;
            fa = fm;
            b = n;
            fb = fn;
        } else if (sign_of(fa) != sign_of(fn)) {
            b = n;
            fb = fn;
        } else if (sign_of(fb) != sign_of(fn)) {
            a = n;
            fa = fn;
        } else {
            a = b;
            fa = fb;
            b = n;
            fb = fn;
        }
    }
}
