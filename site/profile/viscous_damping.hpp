#pragma once
// The profile's optional Rayleigh damping as the coefficients of
// C = mass_proportional M + stiffness_proportional K, and the damping ratio
// they give a wave or a mode of frequency f: a / (4 pi f) + b pi f.
#include <optional>

#include "profile/profile.hpp"

namespace dampmatch_site {

struct ViscousDamping {
    double mass_proportional_1_s = 0;
    double stiffness_proportional_s = 0;
};

// The given damping ratio at both frequencies, lower between them; none
// without Rayleigh damping.
ViscousDamping viscous_damping(const std::optional<RayleighDamping>& rayleigh);

// A fraction; infinite at 0 Hz when there is a mass-proportional part.
double viscous_damping_ratio(const ViscousDamping& damping, double frequency_hz);

}  // namespace dampmatch_site
