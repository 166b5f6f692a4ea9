#include "profile/viscous_damping.hpp"

#include "common/pi.hpp"

namespace dampmatch_site {

ViscousDamping viscous_damping(const Profile& profile) {
    ViscousDamping damping;
    if (const std::optional<RayleighDamping>& rayleigh = profile.rayleigh) {
        const double w1 = 2 * pi * rayleigh->first_frequency_hz;
        const double w2 = 2 * pi * rayleigh->second_frequency_hz;
        const double ratio = rayleigh->damping_percent * 0.01;
        damping = {2 * ratio * w1 * w2 / (w1 + w2), 2 * ratio / (w1 + w2)};
    }
    if (profile.high_frequency_damping_percent > 0) {
        damping.stiffness_proportional_s +=
            profile.high_frequency_damping_percent * 0.01 / (pi * profile.discretization.max_frequency_hz);
    }
    return damping;
}

double viscous_damping_ratio(const ViscousDamping& damping, double frequency_hz) {
    const double omega = 2 * pi * frequency_hz;
    const double mass_part = damping.mass_proportional_1_s == 0 ? 0.0 : damping.mass_proportional_1_s / (2 * omega);
    return mass_part + 0.5 * damping.stiffness_proportional_s * omega;
}

}  // namespace dampmatch_site
