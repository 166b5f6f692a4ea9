#include "rvt/spectral_moments.hpp"

#include <cmath>
#include <cstddef>

#include "common/pi.hpp"

namespace dampmatch_site {

SpectralMoments spectral_moments(const std::vector<double>& frequency_hz, const std::vector<double>& amplitude) {
    SpectralMoments moments;
    // Each point's integrand times f, for df = f d(ln f).
    const auto terms = [&](std::size_t i, double out[4]) {
        const double f = frequency_hz[i];
        const double w = 2 * pi * f;
        const double base = 2 * amplitude[i] * amplitude[i] * f;
        out[0] = base;
        out[1] = base * w;
        out[2] = base * w * w;
        out[3] = base * w * w * w * w;
    };
    double left[4], right[4];
    for (std::size_t i = 1; i < frequency_hz.size(); ++i) {
        if (!(frequency_hz[i - 1] > 0)) continue;
        terms(i - 1, left);
        terms(i, right);
        const double half_step = 0.5 * std::log(frequency_hz[i] / frequency_hz[i - 1]);
        moments.m0 += half_step * (left[0] + right[0]);
        moments.m1 += half_step * (left[1] + right[1]);
        moments.m2 += half_step * (left[2] + right[2]);
        moments.m4 += half_step * (left[3] + right[3]);
    }
    return moments;
}

}  // namespace dampmatch_site
