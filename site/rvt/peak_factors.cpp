#include "rvt/peak_factors.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "common/pi.hpp"

namespace dampmatch_site {
namespace {

// Simpson's rule on [0, upper] with an even number of intervals; the
// integrands here are smooth and fall to zero well inside upper.
double integral_to(double upper, const std::function<double(double)>& integrand) {
    constexpr int intervals = 2000;
    const double h = upper / intervals;
    double sum = integrand(0.0) + integrand(upper);
    for (int i = 1; i < intervals; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * integrand(i * h);
    return sum * h / 3.0;
}

// Far enough that fewer than 1e-12 of a million peaks lie beyond.
double upper_limit(double count) { return std::sqrt(2.0 * std::log(std::max(count, 1.0))) + 8.0; }

}  // namespace

std::string peak_factor_method_name(PeakFactorMethod method) {
    return method == PeakFactorMethod::vanmarcke ? "vanmarcke" : "cartwright-longuet-higgins";
}

// sqrt(2) * integral over z of 1 - (1 - xi exp(-z^2))^Ne, xi = Nz / Ne. Fewer
// than one extremum has no meaning: one is the least a motion has, and at
// most as many zero crossings as extrema.
double cartwright_longuet_higgins_peak_factor(double zero_crossings, double extrema) {
    const double ne = std::max(extrema, 1.0);
    const double xi = std::clamp(zero_crossings / ne, 0.0, 1.0);
    const auto integrand = [&](double z) { return -std::expm1(ne * std::log1p(-xi * std::exp(-z * z))); };
    return std::sqrt(2.0) * integral_to(upper_limit(ne) / std::sqrt(2.0), integrand);
}

// integral over r of 1 - F(r), F(r) = (1 - e^(-r^2/2)) exp(-Nz e^(-r^2/2)
// (1 - e^(-sqrt(pi/2) de r)) / (1 - e^(-r^2/2))), de = bandwidth^1.2.
double vanmarcke_peak_factor(double zero_crossings, double bandwidth) {
    const double nz = std::max(zero_crossings, 1.0);
    const double de = std::pow(std::clamp(bandwidth, 0.0, 1.0), 1.2);
    const auto integrand = [&](double r) {
        const double tail = std::exp(-0.5 * r * r);
        const double below = -std::expm1(-0.5 * r * r);
        if (below == 0) return 1.0;
        const double clumping = -std::expm1(-std::sqrt(pi / 2) * de * r);
        return 1.0 - below * std::exp(-nz * tail * clumping / below);
    };
    return integral_to(upper_limit(nz), integrand);
}

double peak_factor(PeakFactorMethod method, const SpectralMoments& moments, double duration_s) {
    const double zero_crossings = std::sqrt(moments.m2 / moments.m0) * duration_s / pi;
    if (method == PeakFactorMethod::vanmarcke) {
        const double bandwidth = std::sqrt(std::max(0.0, 1.0 - moments.m1 * moments.m1 / (moments.m0 * moments.m2)));
        return vanmarcke_peak_factor(zero_crossings, bandwidth);
    }
    const double extrema = std::sqrt(moments.m4 / moments.m2) * duration_s / pi;
    return cartwright_longuet_higgins_peak_factor(zero_crossings, extrema);
}

}  // namespace dampmatch_site
