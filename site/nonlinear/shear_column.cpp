#include "nonlinear/shear_column.hpp"

#include "common/pi.hpp"
#include "profile/sublayers.hpp"

namespace dampmatch_site {

ShearColumn make_shear_column(const Profile& profile, MotionType motion_type) {
    ShearColumn column;
    column.sublayers = split_into_sublayers(profile);
    const std::size_t count = column.sublayers.size();
    column.node_mass_t_m2.assign(count + 1, 0.0);
    for (std::size_t j = 0; j < count; ++j) {
        const Sublayer& sublayer = column.sublayers[j];
        const double half_mass = 0.5 * sublayer.density_t_m3 * sublayer.thickness_m;
        column.node_mass_t_m2[j] += half_mass;
        column.node_mass_t_m2[j + 1] += half_mass;
        column.stiffness_kpa_m.push_back(sublayer.gmax_kpa / sublayer.thickness_m);
    }
    column.motion_type = motion_type;
    column.unknowns = static_cast<int>(motion_type == MotionType::outcrop ? count + 1 : count);
    if (motion_type == MotionType::outcrop) {
        column.base_dashpot_kpa_s_m = density_t_m3(profile.bedrock.unit_weight_kn_m3) * profile.bedrock.vs_m_s;
    }
    if (profile.rayleigh) {
        // The damping ratio is the given one at both frequencies, lower between them.
        const double w1 = 2 * pi * profile.rayleigh->first_frequency_hz;
        const double w2 = 2 * pi * profile.rayleigh->second_frequency_hz;
        const double ratio = profile.rayleigh->damping_percent * 0.01;
        column.mass_proportional_1_s = 2 * ratio * w1 * w2 / (w1 + w2);
        column.stiffness_proportional_s = 2 * ratio / (w1 + w2);
    }
    return column;
}

}  // namespace dampmatch_site
