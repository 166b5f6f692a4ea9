#pragma once
// The shear beam of a profile, per unit area (t, m, s, kN): nodes at the
// sublayer boundaries, top down, the last one at the top of the bedrock.
#include <optional>
#include <vector>

#include "motion/motion.hpp"
#include "profile/profile.hpp"

namespace dampmatch_site {

// Lumped: each node carries half of the sublayers beside it. Dispersion
// matched: each sublayer's mass a blend of lumped and consistent that makes
// waves at dispersion_free_share x max_frequency travel at their true speed
// through mesh and step together; the system stays tridiagonal.
enum class MassMatrix { lumped, dispersion_matched };
constexpr double dispersion_free_share = 0.6;

struct ShearColumn {
    std::vector<Sublayer> sublayers;
    // The mass matrix, tridiagonal: node_mass_t_m2 on the diagonal and
    // coupling_mass_t_m2 between the nodes above and below each sublayer.
    // Each row sums to the lumped mass, half of the sublayers on either side.
    std::vector<double> node_mass_t_m2;      // one more than sublayers
    std::vector<double> coupling_mass_t_m2;  // per sublayer
    std::vector<double> lumped_mass_t_m2;    // per node: the row sums
    std::vector<double> stiffness_kpa_m;     // elastic: gmax / thickness, per sublayer
    MotionType motion_type = MotionType::outcrop;
    // Outcrop: the bedrock's radiation dashpot rho_r Vr at the base node,
    // which moves; within: the base node is rigid and holds the input.
    double base_dashpot_kpa_s_m = 0;
    // Viscous damping C = mass_proportional M + stiffness_proportional K0.
    double mass_proportional_1_s = 0;
    double stiffness_proportional_s = 0;
    int unknowns = 0;  // nodes solved for: all (outcrop), all but the base (within)
};

// dt_s: the analysis step, which the dispersion-matched mass allows for.
// rigid_base_m: a within run's column ends at that depth, on a rigid base
// (sublayers_above); empty: at the profile's base.
ShearColumn make_shear_column(const Profile& profile, MotionType motion_type, double dt_s,
                              MassMatrix mass_matrix = MassMatrix::dispersion_matched,
                              std::optional<double> rigid_base_m = std::nullopt);

}  // namespace dampmatch_site
