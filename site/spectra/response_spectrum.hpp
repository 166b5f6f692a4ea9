#pragma once
// Pseudo-spectral acceleration of a single-degree-of-freedom oscillator,
// exact for accelerations that vary linearly within each step.
#include <vector>

namespace dampmatch_site {

// 100 periods spaced evenly in log from 0.01 s to 10 s.
std::vector<double> spectrum_periods();

// PSA (in the unit of accel) at each period, for damping as a fraction; the
// periods shared among `threads` threads, the same bits on any number.
std::vector<double> pseudo_spectral_acceleration(const std::vector<double>& accel, double dt_s,
                                                 const std::vector<double>& period_s, double damping = 0.05,
                                                 int threads = 1);

}  // namespace dampmatch_site
