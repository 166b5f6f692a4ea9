#pragma once
// Small motions made in the test itself: a Ricker pulse and a sine burst.
#include <cmath>
#include <string>

#include "motion/motion.hpp"

namespace site_testing {

constexpr double pi = 3.141592653589793;

// A Ricker wavelet of central frequency f0, peak `peak_g` at t0 = 1.5 / f0,
// followed by quiet until `duration_s`.
inline dampmatch_site::Motion ricker_motion(double f0_hz, double peak_g, double duration_s, double dt_s = 0.005) {
    dampmatch_site::Motion motion;
    motion.name = "Ricker pulse " + std::to_string(f0_hz) + " Hz";
    motion.dt_s = dt_s;
    const double t0 = 1.5 / f0_hz;
    const int n = static_cast<int>(duration_s / dt_s) + 1;
    for (int k = 0; k < n; ++k) {
        const double x = pi * f0_hz * (k * dt_s - t0);
        motion.accel_g.push_back(peak_g * (1 - 2 * x * x) * std::exp(-x * x));
    }
    return motion;
}

// `cycles` periods of a sine of frequency f, tapered in and out, then quiet.
inline dampmatch_site::Motion sine_motion(double f_hz, double peak_g, int cycles, double duration_s,
                                          double dt_s = 0.005) {
    dampmatch_site::Motion motion;
    motion.name = "sine " + std::to_string(f_hz) + " Hz";
    motion.dt_s = dt_s;
    const double length_s = cycles / f_hz;
    const int n = static_cast<int>(duration_s / dt_s) + 1;
    for (int k = 0; k < n; ++k) {
        const double t = k * dt_s;
        const double taper = t < length_s ? std::pow(std::sin(pi * t / length_s), 2) : 0.0;
        motion.accel_g.push_back(peak_g * taper * std::sin(2 * pi * f_hz * t));
    }
    return motion;
}

}  // namespace site_testing
