#include "nonlinear/shear_column.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/pi.hpp"
#include "profile/sublayers.hpp"
#include "profile/viscous_damping.hpp"

namespace dampmatch_site {

namespace {

// The share of consistent mass (the rest lumped) that makes a wave of
// frequency f cross the sublayer at its true speed after both the mesh and
// the Newmark step: lumped mass and the step both slow a wave down, by
// (kh)^2 / 24 and (w dt)^2 / 24 to leading order, consistent mass speeds it
// up by (kh)^2 / 12. Below f the error changes sign once and stays a small
// fraction of the lumped mass's; for a thin sublayer it tends to
// 1/2 + (Vs dt / h)^2.
double consistent_share(const Sublayer& sublayer, double dt_s, double frequency_hz) {
    const double omega = 2 * pi * frequency_hz;
    const double theta = omega * sublayer.thickness_m / sublayer.vs_m_s;  // kh
    const double courant = sublayer.vs_m_s * dt_s / sublayer.thickness_m;
    const double one_minus_cos = 2 * std::sin(theta / 2) * std::sin(theta / 2);
    double share = 0.5 + courant * courant;
    if (one_minus_cos > 1e-6 && omega * dt_s < 2.0) {
        // The frequency the step makes look like omega, and the mesh's
        // for the same wave number with this share s:
        // (Vs / h)^2 (2 - 2 cos kh) / (1 - s (1 - cos kh) / 3).
        const double warped = 2 / dt_s * std::tan(omega * dt_s / 2);
        const double mesh = sublayer.vs_m_s / sublayer.thickness_m;
        share = 3 * (1 - mesh * mesh * 2 * one_minus_cos / (warped * warped)) / one_minus_cos;
    }
    return std::clamp(share, 0.0, 1.0);
}

}  // namespace

ShearColumn make_shear_column(const Profile& profile, MotionType motion_type, double dt_s, MassMatrix mass_matrix,
                              std::optional<double> rigid_base_m) {
    ShearColumn column;
    column.sublayers = split_into_sublayers(profile);
    if (rigid_base_m) column.sublayers = sublayers_above(std::move(column.sublayers), *rigid_base_m);
    const std::size_t count = column.sublayers.size();
    const double max_frequency_hz = profile.discretization.max_frequency_hz;
    column.node_mass_t_m2.assign(count + 1, 0.0);
    column.lumped_mass_t_m2.assign(count + 1, 0.0);
    for (std::size_t j = 0; j < count; ++j) {
        const Sublayer& sublayer = column.sublayers[j];
        const double mass = sublayer.density_t_m3 * sublayer.thickness_m;
        const double share = mass_matrix == MassMatrix::lumped
                                 ? 0.0
                                 : consistent_share(sublayer, dt_s, dispersion_free_share * max_frequency_hz);
        // Consistent mass: mass / 6 x [2 1; 1 2]; lumped: mass / 2 on each node.
        const double coupling = share * mass / 6;
        column.node_mass_t_m2[j] += 0.5 * mass - coupling;
        column.node_mass_t_m2[j + 1] += 0.5 * mass - coupling;
        column.coupling_mass_t_m2.push_back(coupling);
        column.lumped_mass_t_m2[j] += 0.5 * mass;
        column.lumped_mass_t_m2[j + 1] += 0.5 * mass;
        column.stiffness_kpa_m.push_back(sublayer.gmax_kpa / sublayer.thickness_m);
    }
    column.motion_type = motion_type;
    column.unknowns = static_cast<int>(motion_type == MotionType::outcrop ? count + 1 : count);
    if (motion_type == MotionType::outcrop) {
        column.base_dashpot_kpa_s_m = density_t_m3(profile.bedrock.unit_weight_kn_m3) * profile.bedrock.vs_m_s;
    }
    const ViscousDamping viscous = viscous_damping(profile);
    column.mass_proportional_1_s = viscous.mass_proportional_1_s;
    column.stiffness_proportional_s = viscous.stiffness_proportional_s;
    return column;
}

}  // namespace dampmatch_site
