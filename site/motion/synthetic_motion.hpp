#pragma once
// The built-in motion: a stochastic point-source simulation, so that an
// analysis runs with no data at hand.
#include <cstdint>

#include "motion/motion.hpp"

namespace dampmatch_site {

struct PointSource {
    double magnitude = 6.5;
    double distance_km = 20.0;
    std::uint64_t seed = 1;
};

// The target Fourier amplitude of acceleration at frequency f, in cm/s.
double point_source_fourier_amplitude(const PointSource& source, double frequency_hz);

// The duration of its strong motion, 1/fc + 0.05 R.
double point_source_duration_s(const PointSource& source);

// Throws InputError naming --magnitude or --distance outside the source's range.
void check_point_source(const PointSource& source);

// Accelerations in g at 0.005 s.
Motion synthetic_motion(const PointSource& source);

}  // namespace dampmatch_site
