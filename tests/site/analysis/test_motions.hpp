#pragma once
// Motions made in the test itself: a Ricker pulse, a sine burst, stationary
// broadband noise.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "motion/motion.hpp"
#include "split_mix64.hpp"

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

// Stationary broadband shaking at 0.005 s, peak about 1 (scale it): seeded
// white noise through a band-pass about 3 Hz (the velocity of a damped
// oscillator, which passes nothing at zero frequency), eased in over a second.
inline dampmatch_site::Motion stationary_noise_motion(std::uint64_t seed, std::size_t samples) {
    dampmatch_site::Motion motion;
    motion.name = "stationary noise, seed " + std::to_string(seed);
    motion.dt_s = 0.005;
    motion.accel_g.reserve(samples);
    const double omega = 2 * pi * 3.0, zeta = 0.6;
    testing_host::SplitMix64 random{seed};
    double x = 0, v = 0;
    for (std::size_t k = 0; k < samples; ++k) {
        const double t = static_cast<double>(k) * motion.dt_s;
        const double ease = t < 1 ? std::sin(0.5 * pi * t) : 1.0;
        motion.accel_g.push_back(ease * 2 * zeta * omega * v);
        // Semi-implicit Euler, stable at omega dt = 0.09.
        v += motion.dt_s * (random.symmetric() - 2 * zeta * omega * v - omega * omega * x);
        x += motion.dt_s * v;
    }
    return motion;
}

}  // namespace site_testing
