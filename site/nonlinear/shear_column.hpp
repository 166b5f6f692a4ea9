#pragma once
// The lumped-mass shear beam of a profile, per unit area (t, m, s, kN): nodes
// at the sublayer boundaries, top down, the last one at the top of the
// bedrock; each node carries half of the sublayers above and below it.
#include <vector>

#include "motion/motion.hpp"
#include "profile/profile.hpp"

namespace dampmatch_site {

struct ShearColumn {
    std::vector<Sublayer> sublayers;
    std::vector<double> node_mass_t_m2;   // one more than sublayers
    std::vector<double> stiffness_kpa_m;  // elastic: gmax / thickness, per sublayer
    MotionType motion_type = MotionType::outcrop;
    // Outcrop: the bedrock's radiation dashpot rho_r Vr at the base node,
    // which moves; within: the base node is rigid and holds the input.
    double base_dashpot_kpa_s_m = 0;
    // Viscous damping C = mass_proportional M + stiffness_proportional K0.
    double mass_proportional_1_s = 0;
    double stiffness_proportional_s = 0;
    int unknowns = 0;  // nodes solved for: all (outcrop), all but the base (within)
};

ShearColumn make_shear_column(const Profile& profile, MotionType motion_type);

}  // namespace dampmatch_site
