#pragma once
// The profile's viscous damping (its Rayleigh term and its high-frequency
// term) as the coefficients of C = mass_proportional M +
// stiffness_proportional K, and the damping ratio they give a wave or a mode
// of frequency f: a / (4 pi f) + b pi f.
#include "profile/profile.hpp"

namespace dampmatch_site {

struct ViscousDamping {
    double mass_proportional_1_s = 0;
    double stiffness_proportional_s = 0;
};

// Rayleigh damping: the given ratio at both frequencies, lower between them;
// the high-frequency term adds b = ratio / (pi max_frequency).
ViscousDamping viscous_damping(const Profile& profile);

// A fraction; infinite at 0 Hz when there is a mass-proportional part.
double viscous_damping_ratio(const ViscousDamping& damping, double frequency_hz);

}  // namespace dampmatch_site
